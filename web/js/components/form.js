// Small DOM builders shared by every view. Text always goes in as text.

export const COMMON_LANGS = ['ml', 'ta', 'te', 'kn', 'hi', 'bn', 'en'];

export function el(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text != null) node.textContent = String(text);
  return node;
}

export function errorLine() {
  const line = el('div', 'form-error');
  line.setAttribute('role', 'alert');
  return line;
}

export function button(label, className, onClick, title) {
  const node = el('button', className || 'btn', label);
  node.type = 'button';
  if (title) node.title = title;
  if (onClick) node.addEventListener('click', onClick);
  return node;
}

export function field(labelText, id, control) {
  const wrap = el('div', 'field');
  const label = el('label', 'field-label', labelText);
  if (id) {
    label.htmlFor = id;
    if (!control.id) control.id = id;
  }
  wrap.append(label, control);
  return wrap;
}

export function input(id, value, placeholder) {
  const node = el('input', 'input');
  node.type = 'text';
  if (id) node.id = id;
  node.value = value ?? '';
  if (placeholder) node.placeholder = placeholder;
  node.autocomplete = 'off';
  node.spellcheck = false;
  node.setAttribute('autocapitalize', 'off');
  return node;
}

export function textarea(className, value) {
  const node = el('textarea', className ? `textarea ${className}` : 'textarea');
  node.value = value ?? '';
  node.spellcheck = false;
  return node;
}

let names = null;
export function languageName(code) {
  const text = String(code ?? '');
  try {
    names ??= new Intl.DisplayNames(['en'], { type: 'language', fallback: 'none' });
    return names.of(text) || text;
  } catch {
    return text; // not a well-formed language tag
  }
}

// A dialog with "Cancel" first (it takes the focus, so Enter never confirms by
// accident) and the confirm button; resolves true only when confirmed.
export function confirmDialog({ openModal, title, build, confirmLabel, danger = true }) {
  return new Promise((resolve) => {
    let answer = false;
    openModal({
      title,
      build,
      actions: [
        { label: 'Cancel', onClick: (close) => close() },
        {
          label: confirmLabel,
          danger,
          primary: !danger,
          onClick: (close) => {
            answer = true;
            close();
          },
        },
      ],
      onClose: () => resolve(answer),
    });
  });
}
