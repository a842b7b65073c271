// The control window's one keyboard-shortcut registry. Keys are bound to named
// actions here; the views register handlers per action and decide at the moment
// of the press whether they take it (a handler answering false declines).

// Stands for any typed character in the table: a stanza hotkey can be any
// letter or digit of any script ("ä", "ക", "7"), so it is bound by the
// character the key types, not by a list of keys.
export const ANY_CHARACTER = 'Character';

// Fixed bindings, in the order they are tried.
export const BINDINGS = [
  ['search.focus', ['Mod+f', 'Mod+k']],
  ['slide.next', ['ArrowRight', 'PageDown']],
  ['slide.prev', ['ArrowLeft', 'PageUp']],
  ['tab.events', ['Mod+1']],
  ['tab.songs', ['Mod+2']],
  ['tab.bible', ['Mod+3']],
  ['tab.media', ['Mod+4']],
  ['tab.themes', ['Mod+5']],
  ['tab.screens', ['Mod+6']],
  ['timer.toggle', ['Mod+Shift+t']],
  ['item.up', ['Alt+ArrowUp']],
  ['item.down', ['Alt+ArrowDown']],
  ['output.black', ['Mod+b']],
  ['output.clear', ['Mod+Backspace']],
  ['output.dialog', ['Mod+o']],
  ['settings.open', ['Mod+,']],
  ['event.add', ['Mod+Shift+a']],
  ['song.edit', ['Mod+e']],
  ['slide.jump', [ANY_CHARACTER]],
  ['item.delete', ['Delete', 'Backspace']],
  ['escape', ['Escape']],
];

export function isMacPlatform(platform) {
  return /Mac|iPhone|iPad/.test(String(platform ?? ''));
}

// "Mod+Shift+a" -> { key: 'a', mod: true, shift: true, alt: false }
export function parseBinding(text) {
  const parts = text.split('+');
  const key = parts.pop();
  return {
    key,
    mod: parts.includes('Mod'),
    shift: parts.includes('Shift'),
    alt: parts.includes('Alt'),
    global: parts.includes('Mod'),
  };
}

const isCharacter = (key) => typeof key === 'string' && [...key].length === 1;
const hasCase = (char) => char.toLowerCase() !== char.toUpperCase();

// What was pressed, in the terms of the binding table. The modifier that is not
// Mod on this system (Ctrl on macOS, Meta elsewhere) is an extra that blocks every match.
// `typed` is the character itself when Shift only reached it on the layout ("@",
// many Malayalam letters) rather than changed its case ("C").
export function describeKey(event, mac) {
  const character = isCharacter(event.key) && event.key.trim() !== '';
  const key = character ? event.key.toLowerCase() : event.key;
  const shift = !!event.shiftKey;
  return {
    key,
    mod: mac ? !!event.metaKey : !!event.ctrlKey,
    other: mac ? !!event.ctrlKey : !!event.metaKey,
    shift,
    alt: !!event.altKey,
    typed: character && !(shift && hasCase(event.key)),
  };
}

export function bindingMatches(binding, press) {
  if (press.other || binding.mod !== press.mod || binding.alt !== press.alt) return false;
  if (binding.key === ANY_CHARACTER) return !!press.typed;
  return binding.key === press.key && binding.shift === press.shift;
}

const PARSED = BINDINGS.map(([action, keys]) => [action, keys.map(parseBinding)]);

// The actions whose bindings match a press, in table order.
export function matchingActions(press) {
  return PARSED.filter(([, bindings]) => bindings.some((b) => bindingMatches(b, press)))
    .map(([action, bindings]) => ({
      action,
      global: action === 'escape' || bindings.some((b) => b.global && bindingMatches(b, press)),
    }));
}

const NON_TEXT_INPUTS = new Set(['button', 'checkbox', 'radio', 'range', 'color', 'file', 'submit', 'reset', 'image']);

export function isTextTarget(target) {
  if (!target || !target.tagName) return false;
  const tag = target.tagName.toUpperCase();
  if (tag === 'TEXTAREA') return true;
  if (tag === 'INPUT') return !NON_TEXT_INPUTS.has(String(target.type || 'text').toLowerCase());
  return !!target.isContentEditable;
}

// A registry with its surroundings passed in, so it can be driven without a page.
export function createShortcuts({ isMac = () => false, dialogOpen = () => false } = {}) {
  const handlers = new Map();

  function on(action, fn) {
    if (!handlers.has(action)) handlers.set(action, []);
    const list = handlers.get(action);
    const entry = { fn };
    list.push(entry);
    return () => {
      const at = list.indexOf(entry);
      if (at >= 0) list.splice(at, 1);
    };
  }

  // Runs the shortcut for one key press; answers the action that took it, or null.
  function handle(event) {
    if (event.isComposing || event.keyCode === 229) return null;
    const press = describeKey(event, isMac());
    for (const { action, global } of matchingActions(press)) {
      if (action !== 'escape' && dialogOpen()) return null;
      if (!global && (isTextTarget(event.target) || event.defaultPrevented)) return null;
      const list = (handlers.get(action) ?? []).slice().reverse();
      for (const { fn } of list) {
        if (fn(event) !== false) {
          event.preventDefault();
          return action;
        }
      }
    }
    return null;
  }

  return { on, handle };
}

const registry = createShortcuts({
  isMac: () => isMacPlatform(globalThis.navigator?.platform),
  dialogOpen: () => !!globalThis.document?.querySelector('.modal-backdrop'),
});

export const on = registry.on;

let installed = false;
export function initShortcuts() {
  if (installed) return;
  installed = true;
  document.addEventListener('keydown', registry.handle);
}

