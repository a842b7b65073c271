// Puts a new drawing's top-level layer elements into the layer host. An element
// taken out of the host or put into it makes the engine repaint the whole stage,
// while one that stays and only changes its attributes and contents repaints its
// own box: so each new layer takes over the element already at its place.

function takeOver(old, next) {
  // The inline style goes through the style object: the engine may keep an old one
  // after the attribute alone is set.
  old.style.cssText = next.style.cssText;
  const copied = (name) => name !== 'style';
  for (const a of [...old.attributes]) if (copied(a.name) && !next.hasAttribute(a.name)) old.removeAttribute(a.name);
  for (const a of next.attributes) if (copied(a.name) && old.getAttribute(a.name) !== a.value) old.setAttribute(a.name, a.value);
  for (const running of old.getAnimations()) running.cancel();
  old.replaceChildren(...next.childNodes);
}

/**
 * Places `entries` ({ el }) in order in `host`; an entry whose element and the one
 * at its place may both be taken over (`movable`) gets that element as its `el`.
 */
export function placeLayers(host, entries, movable) {
  const old = [...host.children];
  entries.forEach((entry, i) => {
    const there = old[i];
    if (there && there !== entry.el && movable(there) && movable(entry.el) && there.tagName === entry.el.tagName) {
      takeOver(there, entry.el);
      entry.el = there;
    }
  });
  const kept = new Set(entries.map((e) => e.el));
  for (const el of old) if (!kept.has(el)) el.remove();
  entries.forEach((entry, i) => {
    if (host.children[i] !== entry.el) host.insertBefore(entry.el, host.children[i] ?? null);
  });
}
