// Brings nodes on screen up to date with freshly built ones of the same shape,
// in place: their attributes, texts and the values of fields that do not have
// the keyboard. A form patched this way keeps its elements, so the keyboard
// stays where it is and a Tab that is under way lands on the next field.

const ELEMENT = 1;
const TEXT = 3;

function sameShape(a, b) {
  if (a.nodeType !== b.nodeType || a.nodeName !== b.nodeName || a.childNodes.length !== b.childNodes.length) return false;
  for (let i = 0; i < a.childNodes.length; i++) if (!sameShape(a.childNodes[i], b.childNodes[i])) return false;
  return true;
}

function patch(shown, fresh) {
  if (shown.nodeType === TEXT) {
    if (shown.nodeValue !== fresh.nodeValue) shown.nodeValue = fresh.nodeValue;
    return;
  }
  if (shown.nodeType !== ELEMENT) return;
  for (const { name } of [...shown.attributes]) if (!fresh.hasAttribute(name)) shown.removeAttribute(name);
  for (const { name, value } of [...fresh.attributes]) if (shown.getAttribute(name) !== value) shown.setAttribute(name, value);
  const isField = shown.nodeName === 'INPUT' || shown.nodeName === 'TEXTAREA';
  if (isField && shown !== shown.ownerDocument.activeElement && shown.value !== fresh.value) shown.value = fresh.value;
  for (let i = 0; i < shown.childNodes.length; i++) patch(shown.childNodes[i], fresh.childNodes[i]);
}

/** Patches `parent`'s children to match `freshNodes`; false, changing nothing, when their shapes differ. */
export function patchChildren(parent, freshNodes) {
  const shown = [...parent.childNodes];
  if (shown.length !== freshNodes.length || !shown.every((node, i) => sameShape(node, freshNodes[i]))) return false;
  shown.forEach((node, i) => patch(node, freshNodes[i]));
  return true;
}
