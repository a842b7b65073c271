// Places a popup under its anchor, or over it when it fits better there, and
// shrinks its list so it scrolls instead of running off the window.
const EDGE = 8;

export function placePopup(popup, anchor, list) {
  popup.style.top = '0px';
  popup.style.left = '0px';
  if (list) list.style.maxHeight = '';
  const natural = popup.getBoundingClientRect().height;
  const box = anchor.getBoundingClientRect();
  const below = window.innerHeight - box.bottom - EDGE;
  const above = box.top - EDGE;
  const up = natural > below && above > below;
  const room = Math.max(80, up ? above : below);
  if (natural > room && list) {
    const frame = natural - list.getBoundingClientRect().height;
    list.style.maxHeight = `${Math.max(60, room - frame)}px`;
  }
  const height = popup.getBoundingClientRect().height;
  const top = up ? Math.max(EDGE, box.top - 2 - height) : box.bottom + 2;
  const width = popup.getBoundingClientRect().width;
  const left = Math.max(EDGE, Math.min(box.left, window.innerWidth - EDGE - width));
  popup.style.top = `${Math.round(top)}px`;
  popup.style.left = `${Math.round(left)}px`;
}
