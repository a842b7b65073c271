// Scripted timings of calls with huge inputs in the real program, from the page's
// call to its answer (the bridge, the argument reader and the command): 10 MB of
// line breaks and a song at the limit (256 KB) to preview_slides and create_song, 20,000 version
// ids to bible_chapter, and a 10 MB id to get_song. Target: every answer, value or
// refusal, within a second.
// Run: node bench/e2e/huge-calls.js [rounds]   (VL_BINARY picks another build)
import { launch, stopAll } from '../../tests/e2e/harness.js';

const ROUNDS = Number(process.argv[2] || 5);

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// Each call builds its arguments in the page first, then is timed alone.
const CASES = [
  ['preview_slides, 10 MB of line breaks', "({ name: 'preview_slides', args: { body: '\\n'.repeat(10 * 2 ** 20) } })"],
  ['preview_slides, 256 KB song', "({ name: 'preview_slides', args: { body: '#Verse\\n[G]la [D]la\\n\\n'.repeat(2 ** 18 / 21) } })"],
  ['create_song, 10 MB of line breaks',
    "({ name: 'create_song', args: { song: { title: 'Huge', lang: 'en', body: 'la' + '\\n'.repeat(10 * 2 ** 20) } } })"],
  ['create_song, 256 KB song',
    "({ name: 'create_song', args: { song: { title: 'Long', lang: 'en', body: '#Verse\\n[G]la [D]la\\n\\n'.repeat(2 ** 18 / 21) } } })"],
  ['bible_chapter, 20,000 version ids',
    "({ name: 'bible_chapter', args: { translations: Array(20000).fill('kjv'), book: 'PSA', chapter: 119 } })"],
  ['bible_chapter, 3 versions', "({ name: 'bible_chapter', args: { translations: ['kjv', 'web', 'kjv'], book: 'PSA', chapter: 119 } })"],
  ['get_song, 10 MB id', "({ name: 'get_song', args: { id: 'x'.repeat(10 * 2 ** 20) } })"],
];

const app = await launch();
try {
  for (const [what, source] of CASES) {
    const times = [];
    let outcome = '';
    for (let i = 0; i < ROUNDS; i++) {
      const r = await app.driver.executeAsyncScript(`
        const done = arguments[arguments.length - 1];
        const { name, args } = ${source};
        const t0 = performance.now();
        window.vesperlumen.invoke(name, args).then(
          (v) => done({ ms: performance.now() - t0, outcome: 'answered' }),
          (e) => done({ ms: performance.now() - t0, outcome: String(e).slice(0, 80) }));`);
      times.push(r.ms);
      outcome = r.outcome;
    }
    console.log(`${what}: median ${median(times).toFixed(0)} ms, worst ${Math.max(...times).toFixed(0)} ms (${outcome})`);
  }
} finally {
  await app.stop();
  await stopAll();
}
