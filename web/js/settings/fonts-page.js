// The Settings dialog's Fonts page: for each language in use, the font, weight,
// line spacing and size its text takes on the output, the previews and the lists.
import { bibleVersions, songLanguages } from '../api.js';
import { button, el, languageName } from '../components/form.js';
import { openLanguagePicker } from '../components/language-select.js';
import { choiceRow, settingRow } from '../components/setting-row.js';
import { updateDisplay } from '../display.js';
import { getJson, setJson } from '../prefs.js';
import { renderLines, setLanguageStyles } from '../render.js';
import { importOptional } from '../shell/modules.js';
import { fontLanguages, mergeLanguageStyle } from './font-styles.js';

const ADDED_KEY = 'fontLangs';
const WEIGHTS = [['', 'Same as theme'], [400, 'Regular'], [500, 'Medium'], [700, 'Bold']];
const SPACINGS = [['', 'Same as theme'], [1.2, 'Tight'], [1.5, 'Normal'], [1.75, 'Loose'], [2, 'Very loose'],
  [2.25, 'Extra loose']];
const SIZES = [80, 90, 100, 110, 120, 135, 150].map((n) => [n, n === 100 ? '100% (normal)' : `${n}%`]);
const options = (pairs) => pairs.map(([value, label]) => ({ value, label }));

function addedLanguages() {
  const saved = getJson(ADDED_KEY, []);
  return Array.isArray(saved) ? saved.filter((code) => typeof code === 'string') : [];
}

// The language's own name for itself, when the font module's sample texts are not there.
function ownName(code) {
  try {
    return new Intl.DisplayNames([code], { type: 'language', fallback: 'none' }).of(code) || code;
  } catch {
    return code;
  }
}

export function createFontsPage({ store, versions = [] }) {
  const page = el('div', 'settings-page');
  page.append(el('p', 'hint', 'Loading…'));
  const fontsModule = importOptional('fonts');
  const fontSelectModule = importOptional('components/font-select');

  const styles = () => store.get().display?.langFonts ?? {};
  function change(code, patch) {
    const langFonts = mergeLanguageStyle(styles(), code, patch);
    setLanguageStyles(langFonts);
    updateDisplay(store, { langFonts });
  }

  function card(code, { sampleText, SCRIPT_OF, createFontSelect }) {
    const known = languageName(code);
    const name = known === code ? code : known;
    const style = styles()[code] ?? {};
    const box = el('div', 'lang-card');
    box.append(el('h4', 'lang-card-title', known === code ? code : `${known} (${code})`));
    const sample = el('div', 'lang-sample');
    const drawSample = () => {
      sample.replaceChildren();
      renderLines(sample, [{ text: sampleText ? sampleText(code) : ownName(code), lang: code }]);
    };
    drawSample();
    box.append(sample);
    const set = (patch) => {
      change(code, patch);
      drawSample();
    };
    if (createFontSelect) {
      const font = createFontSelect({
        label: `${name} font`,
        script: SCRIPT_OF?.[code] ?? null,
        inherit: true,
        onChange: (value) => set({ font: value }),
      });
      font.setValue(style.font ?? '');
      box.append(settingRow('Font', font.el));
    }
    box.append(
      choiceRow({ label: 'Weight', choiceLabel: `${name} weight`, options: options(WEIGHTS), value: style.weight ?? '',
        onChange: (value) => set({ weight: value }) }).row,
      choiceRow({ label: 'Line spacing', choiceLabel: `${name} line spacing`, options: options(SPACINGS),
        value: style.line_height ?? '', onChange: (value) => set({ line_height: value }) }).row,
      choiceRow({ label: 'Size', choiceLabel: `${name} size`, options: options(SIZES), value: style.scale ?? 100,
        onChange: (value) => set({ scale: value }) }).row,
    );
    return box;
  }

  // A list the library cannot give is left out; the other languages still show.
  async function listOrNone(ask) {
    try {
      const list = await ask();
      return Array.isArray(list) ? list : [];
    } catch {
      return [];
    }
  }

  async function build() {
    // The window asks for the Bibles only when a Bible view is there; otherwise ask here.
    const [songLangs, bibles] = await Promise.all([listOrNone(songLanguages),
      versions.length ? versions : listOrNone(bibleVersions)]);
    const [fonts, fontSelect] = await Promise.all([fontsModule, fontSelectModule]);
    const tools = {
      sampleText: fonts?.sampleText ?? null,
      SCRIPT_OF: fonts?.SCRIPT_OF ?? null,
      createFontSelect: fontSelect?.createFontSelect ?? null,
    };
    const codes = fontLanguages({ songLangs, versions: bibles, added: addedLanguages(), langFonts: styles() });
    const section = el('section', 'settings-section');
    section.append(
      el('h3', 'settings-section-title', 'Fonts by language'),
      el('p', 'hint', 'Choose a font, weight, line spacing and size for the languages you use. They apply to the '
        + 'output screens, the previews and the slide lists. A font must be installed on this computer; the list '
        + 'shows the fonts that can draw each language. Songs and Bibles in another language appear here too, or '
        + 'add one yourself.'),
    );
    if (codes.length === 0) section.append(el('p', 'hint', 'No languages yet. Add one below.'));
    for (const code of codes) section.append(card(code, tools));
    section.append(button('Add a language', 'btn', () => openLanguagePicker({
      onPick: (code) => {
        const added = addedLanguages();
        if (!added.includes(code)) setJson(ADDED_KEY, [...added, code]);
        build();
      },
    })));
    page.replaceChildren(section);
  }

  build();
  return { el: page };
}
