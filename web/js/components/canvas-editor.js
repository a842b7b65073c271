// An editing overlay over a live preview of the screen: click a rectangle to
// select it, drag it or its handles, snap to guides, nudge with the arrow keys.
// It owns no data: the caller gives the items (bottom to top, in percent of the
// screen) and applies each change.
import { HANDLES, SNAP_PX, dragRect, nudgeRect, snapLines } from './canvas-geometry.js';

const CLICK_PX = 3;
const ARROWS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown']);

export function createCanvasEditor({
  box, getItems, onChange, onCommit, onSelect, onDelete, onDuplicate, onUndo, onRedo,
}) {
  const doc = box.ownerDocument;
  const overlay = doc.createElement('div');
  overlay.className = 'canvas-overlay';
  overlay.tabIndex = 0;
  overlay.setAttribute('role', 'group');
  overlay.setAttribute('aria-label', 'Canvas. Select an item, then use the arrow keys to move it.');
  const guideLayer = doc.createElement('div');
  guideLayer.className = 'canvas-guides';
  overlay.append(guideLayer);
  box.append(overlay);

  const boxes = new Map(); // id -> element
  let selected = null;
  let drag = null;
  let nudged = false;

  const itemOf = (id) => getItems().find((it) => it.id === id) ?? null;

  function showGuides(guides) {
    guideLayer.replaceChildren();
    for (const [axis, value] of [['v', guides?.x], ['h', guides?.y]]) {
      if (value == null) continue;
      const line = doc.createElement('div');
      line.className = `canvas-guide ${axis}`;
      if (axis === 'v') line.style.left = `${value}%`;
      else line.style.top = `${value}%`;
      guideLayer.append(line);
    }
  }

  function refresh() {
    const items = getItems();
    const seen = new Set();
    for (const it of items) {
      seen.add(it.id);
      let node = boxes.get(it.id);
      if (!node) {
        node = doc.createElement('div');
        node.className = 'canvas-item';
        node.dataset.id = it.id;
        const label = doc.createElement('span');
        label.className = 'canvas-label';
        node.append(label);
        boxes.set(it.id, node);
      }
      node.firstChild.textContent = it.label ?? '';
      Object.assign(node.style, { left: `${it.x}%`, top: `${it.y}%`, width: `${it.w}%`, height: `${it.h}%` });
      const isSelected = it.id === selected;
      node.classList.toggle('selected', isSelected);
      const handles = node.querySelectorAll('.canvas-handle');
      if (isSelected && handles.length === 0) {
        for (const dir of HANDLES) {
          const handle = doc.createElement('div');
          handle.className = `canvas-handle ${dir}`;
          handle.dataset.dir = dir;
          node.append(handle);
        }
      } else if (!isSelected) {
        handles.forEach((h) => h.remove());
      }
      overlay.insertBefore(node, guideLayer);
    }
    for (const [id, node] of boxes) {
      if (seen.has(id)) continue;
      node.remove();
      boxes.delete(id);
    }
    if (selected !== null && !seen.has(selected)) selected = null;
  }

  function select(id, notify = true) {
    const next = id ?? null;
    const changed = next !== selected;
    selected = next;
    refresh();
    if (notify && changed) onSelect?.(selected);
  }

  overlay.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    overlay.focus({ preventScroll: true });
    const node = event.target.closest?.('.canvas-item');
    if (!node || !overlay.contains(node)) {
      select(null);
      return;
    }
    const id = node.dataset.id;
    select(id);
    const it = itemOf(id);
    if (!it) return;
    const dir = event.target.closest('.canvas-handle')?.dataset.dir ?? null;
    drag = {
      mode: dir ? 'resize' : 'move', handle: dir ?? '', id, px: event.clientX, py: event.clientY,
      start: { x: it.x, y: it.y, w: it.w, h: it.h }, moved: false, alt: event.altKey, last: null,
    };
    overlay.setPointerCapture?.(event.pointerId);
    event.preventDefault();
  });

  // Where the drag stands: the pointer's place and modifiers as last seen. Alt
  // also counts when it is pressed after the drag started (many window managers
  // take Alt with a button press), and holding it still turns snapping off at once.
  function dragTo({ clientX, clientY, shiftKey }) {
    const ddx = clientX - drag.px;
    const ddy = clientY - drag.py;
    drag.last = { clientX, clientY, shiftKey };
    if (!drag.moved && Math.abs(ddx) + Math.abs(ddy) < CLICK_PX) return;
    drag.moved = true;
    const width = overlay.clientWidth || 1;
    const height = overlay.clientHeight || 1;
    const snapping = !drag.alt;
    const { rect, guides } = dragRect({
      start: drag.start,
      dx: (ddx / width) * 100,
      dy: (ddy / height) * 100,
      mode: drag.mode,
      handle: drag.handle,
      lines: snapping ? snapLines(getItems(), drag.id) : null,
      threshold: { x: (SNAP_PX / width) * 100, y: (SNAP_PX / height) * 100 },
      keepRatio: shiftKey,
    });
    showGuides(guides);
    onChange?.(drag.id, rect);
    refresh();
  }

  overlay.addEventListener('pointermove', (event) => {
    if (!drag) return;
    drag.alt = event.altKey;
    dragTo(event);
  });

  const altChanged = (event) => {
    if (!drag || event.key !== 'Alt' || drag.alt === (event.type === 'keydown')) return;
    drag.alt = event.type === 'keydown';
    event.preventDefault();
    if (drag.last) dragTo(drag.last);
  };
  doc.addEventListener('keydown', altChanged, true);
  doc.addEventListener('keyup', altChanged, true);

  const endDrag = () => {
    if (!drag) return;
    const { moved } = drag;
    drag = null;
    showGuides(null);
    if (moved) onCommit?.();
  };
  overlay.addEventListener('pointerup', endDrag);
  overlay.addEventListener('pointercancel', endDrag);

  overlay.addEventListener('keydown', (event) => {
    const mod = event.ctrlKey || event.metaKey;
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    if (mod && key === 'z') {
      event.preventDefault();
      event.stopPropagation();
      if (event.shiftKey) onRedo?.();
      else onUndo?.();
      return;
    }
    if (mod && (key === 'y' || key === 'd')) {
      event.preventDefault();
      event.stopPropagation();
      if (key === 'y') onRedo?.();
      else if (selected !== null) onDuplicate?.(selected);
      return;
    }
    if (selected === null) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      select(null);
      return;
    }
    if (!mod && (event.key === 'Delete' || event.key === 'Backspace')) {
      event.preventDefault();
      event.stopPropagation();
      onDelete?.(selected);
      return;
    }
    if (ARROWS.has(event.key) && !mod) {
      event.preventDefault();
      event.stopPropagation();
      const it = itemOf(selected);
      if (!it) return;
      nudged = true;
      onChange?.(selected, nudgeRect(it, event.key, event.shiftKey));
      refresh();
    }
  });
  overlay.addEventListener('keyup', (event) => {
    if (!ARROWS.has(event.key) || !nudged) return;
    nudged = false;
    onCommit?.();
  });

  return {
    el: overlay,
    refresh,
    select,
    focus: () => overlay.focus({ preventScroll: true }),
    get selected() {
      return selected;
    },
  };
}
