// Summaries of timing samples for the scripted benchmarks.
export const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};

export const summary = (xs) => ({
  n: xs.length,
  median: +quantile(xs, 0.5).toFixed(2),
  p95: +quantile(xs, 0.95).toFixed(2),
  max: +Math.max(...xs).toFixed(2),
});
