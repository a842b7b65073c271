// Scripted timings of the song editor in the real program, on a song of 40 stanzas
// (4 lines with chords each, a transliteration line in every third):
//   open    a click on the Songs tab's Edit -> the editor with all 40 cards painted
//           (the stored song and the library's languages fetched, the cards built)
//   slides  after a keystroke in the Text view, a click on the Slides tab -> the cards
//           rebuilt from the text and painted
// Times run from the click event's own time stamp in the page to the end of the first
// frame rendered after the cards are there, so the WebDriver round trip is not counted.
// Run: node bench/e2e/song-editor.js [runs]   (VL_BINARY picks another build)
import { Key } from 'selenium-webdriver';
import { launch, stopAll } from '../../tests/e2e/harness.js';
import { waitFor } from '../../tests/e2e/support.js';
import { summary } from '../stats.mjs';
import { STANZAS, showLongSong } from './long-song.js';

const RUNS = Number(process.argv[2] || 30);

// Page side: the time stamp of each click, and the end of the frame after the editor
// holds `cards` stanza cards in the shown view.
const PROBE = `
  window.__bench = { clicks: [], frames: [] };
  const epoch = (t) => performance.timeOrigin + t;
  if (!window.__benchClicks) {
    window.__benchClicks = true;
    document.addEventListener('click', (e) => window.__bench.clicks.push(epoch(e.timeStamp)), true);
  }
  return true;`;
const WAIT_PAINT = `
  const [cards, done] = arguments;
  const shown = () => {
    const view = document.querySelector('.editor-slides');
    return view && !view.hidden && view.querySelectorAll('.stanza-card').length === cards;
  };
  const finish = () => requestAnimationFrame(() => setTimeout(() => done(performance.timeOrigin + performance.now()), 0));
  if (shown()) { finish(); return; }
  const observer = new MutationObserver(() => {
    if (!shown()) return;
    observer.disconnect();
    finish();
  });
  observer.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['hidden'] });`;

async function clickAndWait(app, element) {
  const before = await app.script('return window.__bench.clicks.length');
  // Watch first, then click: the frame can come before WebDriver's click returns.
  const painted = app.driver.executeAsyncScript(WAIT_PAINT, STANZAS);
  await element.click();
  const frame = await painted;
  const click = await app.script(`return window.__bench.clicks[${before}]`);
  return frame - click;
}

async function main() {
  const app = await launch();
  try {
    await showLongSong(app);
    await app.script(PROBE);

    const open = [];
    const edit = await app.driver.findElement({ id: 'btn-song-edit' });
    for (let i = 0; i < RUNS; i++) {
      open.push(await clickAndWait(app, edit));
      await app.script("[...document.querySelectorAll('.modal button')].find((b) => b.textContent === 'Cancel').click()");
      await waitFor('the editor closed', () => app.script("return !document.querySelector('.modal')"), 10000, 20);
    }

    await edit.click();
    await waitFor('the editor', () => app.script(`return document.querySelectorAll('.stanza-card').length === ${STANZAS}`));
    const tab = (label) => app.driver.findElement({ css: `.editor-tabs [data-tab="${label}"]` });
    const slides = [];
    for (let i = 0; i < RUNS; i++) {
      await (await tab('text')).click();
      await waitFor('the Text view', () => app.script("return !document.querySelector('.editor-text').hidden"), 10000, 20);
      // One keystroke at the end of the first stanza's first line.
      await app.script(`const t = document.getElementById('song-text');
        const at = t.value.indexOf('\\n', t.value.indexOf('\\n') + 1); t.focus(); t.setSelectionRange(at, at);`);
      await app.driver.actions().sendKeys(i % 2 ? Key.BACK_SPACE : 'x').perform();
      slides.push(await clickAndWait(app, await tab('cards')));
    }
    console.log(JSON.stringify({
      'open editor, 40 stanzas (ms, target < 100)': summary(open),
      'Slides view after a keystroke in Text (ms, target < 50)': summary(slides),
    }, null, 2));
  } finally {
    await app.stop();
    await stopAll();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
