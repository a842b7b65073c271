// Runs asynchronous jobs with at most `limit` of them at once; the rest wait
// their turn in the order they came. A job that fails lets the next one start.
export function createProbeQueue(limit = 2) {
  const waiting = [];
  let running = 0;

  function next() {
    while (running < limit && waiting.length) {
      const { job, resolve, reject } = waiting.shift();
      running++;
      Promise.resolve()
        .then(job)
        .then(resolve, reject)
        .finally(() => {
          running--;
          next();
        });
    }
  }

  return {
    run(job) {
      return new Promise((resolve, reject) => {
        waiting.push({ job, resolve, reject });
        next();
      });
    },
    get running() {
      return running;
    },
    get waiting() {
      return waiting.length;
    },
  };
}
