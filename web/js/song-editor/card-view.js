// One stanza card of the song editor's Slides view: its kind, name and hotkey,
// the lyrics with inline chords, and the transliteration section with the
// automatic reading beside the operator's own. Edits go straight into the card.
import { previewSlides } from '../api.js';
import { canTransliterate, autoTransliterate } from '../columns.js';
import { button, el, input, textarea } from '../components/form.js';
import { createSelect } from '../components/select.js';
import { reportError } from '../error-log.js';
import { openChordPicker } from './chord-picker.js';
import { KINDS, autoTranslitOf, boxRows, keyHint, pasteIsSong, storedLabel, translitSource } from './cards.js';

const NO_SCHEME = "Automatic transliteration isn't available for this language. Type the Latin spelling below.";
const NOTHING_YET = 'Type the lyrics above to see the automatic transliteration.';

function growing(box) {
  const grow = () => { box.rows = boxRows(box.value); };
  box.addEventListener('input', grow);
  grow();
  return grow;
}

/**
 * hooks: getLang(), onEdit(relook) after any change of the card (relook: its
 * kind or name changed, so numbers and looks follow), onMove(delta),
 * onDuplicate(), onRemove(), onPasteSong(text) for a pasted text that holds
 * a blank line.
 */
export function createCardView(card, hooks) {
  const root = el('div', 'stanza-card');

  // Head: kind, verse number, custom name, hotkey, the card's actions.
  const kind = createSelect({
    label: 'Slide type',
    onChange: (value) => {
      card.kind = value;
      showProblem(null);
      hooks.onEdit(true);
    },
  });
  kind.setOptions(KINDS.map((k) => ({ value: k.id, label: k.menu })));
  kind.setValue(card.kind);
  const number = el('span', 'card-number');
  const name = input(null, card.custom, 'Name, e.g. Interlude');
  name.classList.add('card-name');
  name.setAttribute('aria-label', 'Slide name');
  name.addEventListener('input', () => {
    card.custom = name.value;
    hooks.onEdit(true);
  });
  const key = input(null, card.hotkey, '');
  key.classList.add('card-key');
  key.maxLength = 1;
  key.setAttribute('aria-label', 'Hotkey: press this key to show this slide');
  key.title = 'Hotkey: press this key to show this slide';
  key.addEventListener('input', () => {
    card.hotkey = key.value;
    hooks.onEdit();
  });
  const keyLabel = el('label', 'card-key-label', 'Key');
  keyLabel.append(key);
  const up = button('Up', 'btn small', () => hooks.onMove(-1));
  const down = button('Down', 'btn small', () => hooks.onMove(1));
  const head = el('div', 'card-head');
  head.append(kind.el, number, name, keyLabel, el('span', 'card-spacer'), up, down,
    button('Duplicate', 'btn small', () => hooks.onDuplicate()),
    button('Remove', 'btn small', () => hooks.onRemove()));

  // Lyrics.
  const lyrics = textarea('card-lyrics', card.lyrics);
  lyrics.setAttribute('aria-label', 'Lyrics of this slide');
  lyrics.placeholder = 'Type or paste the lyrics. Pasting a whole song splits it into slides.';
  const growLyrics = growing(lyrics);
  let changedSinceReading = false;
  lyrics.addEventListener('input', () => {
    card.lyrics = lyrics.value;
    changedSinceReading = true;
    hooks.onEdit();
  });
  lyrics.addEventListener('blur', () => {
    if (changedSinceReading && card.open) readTranslit();
  });
  lyrics.addEventListener('paste', (event) => {
    const text = event.clipboardData?.getData('text/plain') ?? '';
    if (!pasteIsSong(text)) return;
    event.preventDefault();
    hooks.onPasteSong(text);
  });

  // Foot: chords and the transliteration toggle.
  let closePicker = null;
  const chordBtn = button('Add chord', 'btn small', () => {
    if (closePicker) {
      closePicker();
      return;
    }
    closePicker = openChordPicker({
      anchor: chordBtn,
      box: lyrics,
      onInsert: () => {
        card.lyrics = lyrics.value;
        growLyrics();
        changedSinceReading = true;
        hooks.onEdit();
      },
      onClosed: () => { closePicker = null; },
    });
  }, 'Insert a chord at the cursor');
  const toggle = button('Transliteration', 'btn small toggle', () => setOpen(!card.open));
  const foot = el('div', 'card-foot');
  foot.append(chordBtn, toggle);

  // The transliteration section.
  const section = el('div', 'card-translit');
  const auto = el('div', 'auto-translit');
  auto.lang = 'en';
  const own = textarea('card-own-translit', card.translit);
  own.lang = 'en';
  own.setAttribute('aria-label', 'Your transliteration of this slide');
  own.placeholder = 'Leave empty to use the automatic transliteration, or type your own.';
  const growOwn = growing(own);
  own.addEventListener('input', () => {
    card.translit = own.value;
    hooks.onEdit();
  });
  const editThis = button('Edit this', 'btn small', () => {
    own.value = card.auto ?? '';
    card.translit = own.value;
    growOwn();
    hooks.onEdit();
    own.focus();
  }, 'Copy the automatic transliteration into the box so you can correct it');
  const autoHead = el('div', 'auto-head');
  autoHead.append(el('span', 'hint', 'Automatic (used when the box below is empty)'), editThis);
  section.append(autoHead, auto, own);

  // What of the card the lyrics could not hold as typed; it goes with the next edit.
  const problem = el('div', 'form-error card-problem');
  problem.setAttribute('role', 'alert');
  problem.hidden = true;
  function showProblem(found) {
    problem.textContent = found?.text ?? '';
    problem.hidden = !found;
  }
  root.addEventListener('input', () => showProblem(null));

  root.append(head, lyrics, problem, foot, section);

  // Answers to earlier readings are dropped once a newer one was asked for.
  let readSeq = 0;
  function showAuto(text, message) {
    card.auto = text;
    auto.textContent = message ?? text;
    auto.classList.toggle('hint', message != null);
    editThis.disabled = message != null;
  }

  async function readTranslit() {
    changedSinceReading = false;
    const lang = hooks.getLang();
    const seq = ++readSeq;
    if (!canTransliterate(lang)) {
      showAuto('', NO_SCHEME);
      return;
    }
    try {
      const slides = await previewSlides(translitSource(card.lyrics));
      if (seq !== readSeq) return;
      const text = autoTranslitOf(slides, (line) => autoTransliterate(line, lang));
      showAuto(text, text === '' ? NOTHING_YET : null);
    } catch (error) {
      // The previous reading stays.
      reportError(error, 'song editor: automatic transliteration');
    }
  }

  function setOpen(open) {
    card.open = open;
    section.hidden = !open;
    toggle.setAttribute('aria-expanded', open ? 'true' : 'false');
    toggle.setAttribute('aria-pressed', open ? 'true' : 'false');
    if (open) readTranslit();
  }
  section.hidden = !card.open;
  toggle.setAttribute('aria-expanded', card.open ? 'true' : 'false');
  toggle.setAttribute('aria-pressed', card.open ? 'true' : 'false');

  return {
    el: root,
    card,
    /** Numbering and looks after any change of the list or of a kind. */
    refresh({ verseNumber, first, last, colourKind }) {
      number.textContent = verseNumber != null ? String(verseNumber) : '';
      number.hidden = verseNumber == null;
      key.placeholder = keyHint(card.kind, verseNumber);
      name.hidden = card.kind !== 'custom';
      // Without a label the composer writes no header, so a hotkey would be lost.
      key.disabled = storedLabel(card) == null;
      root.className = `stanza-card kind-${colourKind}`;
      up.disabled = first;
      down.disabled = last;
    },
    setLang(lang) {
      lyrics.lang = lang;
      if (card.open) readTranslit();
    },
    /** Fills the card from a pasted song's first slide. */
    fill(lyricsText, translitText) {
      card.lyrics = lyricsText;
      card.translit = translitText;
      lyrics.value = lyricsText;
      own.value = translitText;
      growLyrics();
      growOwn();
      if (translitText !== '') setOpen(true);
    },
    focusLyrics() {
      lyrics.focus();
    },
    /** Shows what cannot be kept (`cardProblem`) and puts the keyboard on that field. */
    refuse(found) {
      showProblem(found);
      root.scrollIntoView({ block: 'nearest' });
      (found.field === 'hotkey' ? key : lyrics).focus();
    },
    focusStart() {
      if (card.kind === 'custom') name.focus();
      else lyrics.focus();
    },
    init() {
      lyrics.lang = hooks.getLang();
      if (card.open) readTranslit();
    },
  };
}
