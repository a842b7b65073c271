// The theme's layers over the background: text kinds, groups, shapes and pictures,
// each text layer sized to the largest font that fits its box.
import { applyBorder, boxShadow, textShadow } from './box-style.js';
import { fitCache, inheritedTextKey } from './fit-cache.js';
import { fitLayer } from './fit.js';
import { placeLayers } from './layer-places.js';
import { fontStack, renderLines } from './fonts.js';
import { buildShape } from './shapes.js';
import { shadowReach, shadowsReachOthers } from './unseen-shadows.js';
import { msToNextSecond, widestShape, widgetTicks, widgetTime } from './widget-time.js';

const TEXT_KINDS = new Set(['lyrics', 'translit', 'reference', 'title', 'next', 'clock', 'timer', 'text']);
const ANIMATED_KINDS = new Set(['group', 'lyrics', 'translit', 'reference']);
const MAX_COLUMNS = 3;

const num = (v, d = 0) => (Number.isFinite(Number(v)) ? Number(v) : d);

const UNSEEN_SHADOWS = 'shadows-unseen';

const VALIGN_MARGINS = { top: '0 0 auto 0', middle: 'auto 0', bottom: 'auto 0 0 0' };

/** Sets only what the layer sets itself; the rest follows the stage or the group. */
function applyTextStyle(el, layer) {
  if (layer.font) el.style.fontFamily = fontStack(layer.font);
  if (layer.weight) el.style.fontWeight = String(layer.weight);
  if (layer.color) el.style.color = layer.color;
  if (layer.align) el.style.textAlign = layer.align;
  if (layer.shadow) el.style.textShadow = textShadow(layer.shadow);
  if (layer.line_height) el.style.lineHeight = String(layer.line_height);
}

function place(el, layer, W, H) {
  el.style.left = `${(W * num(layer.x)) / 100}px`;
  el.style.top = `${(H * num(layer.y)) / 100}px`;
  el.style.width = `${(W * num(layer.w)) / 100}px`;
  el.style.height = `${(H * num(layer.h)) / 100}px`;
  const rotation = num(layer.rotation);
  if (rotation) el.style.transform = `rotate(${rotation}deg)`;
}

function clockWidget(layer) {
  return { type: 'clock', format: layer.clock_format, seconds: Boolean(layer.show_seconds) };
}

/** Current text of a clock or timer layer. */
function liveText(kind, layer, info, now) {
  if (kind === 'clock') return widgetTime(clockWidget(layer), now).text;
  return info?.timer ? widgetTime(info.timer, now).text : '00:00';
}

export function createLayerPainter(host) {
  const doc = host.ownerDocument;
  const pictures = new Map();
  const fitted = new Map();
  let live = [];
  let animated = []; // drawn layers that play the slide transition: { el }
  let sized = []; // the drawn layers that are fitted: { el, layer }
  let info = {};
  let tick = null;
  let height = 0;
  let inherited = ''; // what the drawn layers inherit, part of their fit keys
  let blackBehind = false; // the stage under the layers is plain black
  let reach = 0; // how far the drawing's text shadows reach, in em
  let drawn = []; // the top-level elements of the drawing

  function fillText(textEl, kind, layer, columns) {
    const cols = (columns || []).slice(0, MAX_COLUMNS);
    switch (kind) {
      case 'lyrics': {
        const box = doc.createElement('div');
        box.className = 'layer-cols';
        box.style.display = 'flex';
        if (layer.layout === 'column') {
          box.style.flexDirection = 'column';
          box.style.gap = '0.4em';
        } else {
          box.style.flexDirection = 'row';
          box.style.gap = `${host.clientWidth * 0.04}px`;
        }
        for (const col of cols) {
          const lines = (col?.lines || []).filter((l) => l && !l.tl);
          if (!lines.length) continue;
          const colEl = doc.createElement('div');
          colEl.className = 'layer-col';
          renderLines(colEl, lines);
          box.appendChild(colEl);
        }
        if (!box.children.length) return false;
        textEl.appendChild(box);
        return true;
      }
      case 'translit': {
        const lines = [];
        for (const col of cols) {
          for (const l of col?.lines || []) {
            if (l && l.tl && l.text) lines.push({ text: l.text, lang: l.lang });
          }
        }
        renderLines(textEl, lines);
        return lines.length > 0;
      }
      case 'reference': {
        const refs = [];
        for (const col of cols) {
          const ref = col?.ref;
          if (ref && !refs.includes(ref)) refs.push(ref);
        }
        renderLines(textEl, refs.map((text) => ({ text })));
        return refs.length > 0;
      }
      case 'text':
        if (!layer.text) return false;
        textEl.textContent = layer.text;
        return true;
      case 'title': {
        const text = layer.source === 'event' ? info.eventName : info.title;
        if (!text) return false;
        textEl.textContent = String(text);
        return true;
      }
      case 'next': {
        let lines = (info.next?.lines || []).filter(Boolean);
        if (layer.next_lines === 'first') lines = lines.slice(0, 1);
        if (!lines.length) return false;
        if (layer.text) {
          const label = doc.createElement('div');
          label.className = 'next-label';
          label.textContent = layer.text;
          textEl.appendChild(label);
        }
        renderLines(textEl, lines.map((l) => ({ text: l.text, lang: l.lang })));
        return true;
      }
      case 'clock':
      case 'timer':
        textEl.textContent = liveText(kind, layer, info, Date.now());
        textEl.classList.add('live-time');
        return true;
      default:
        return false;
    }
  }

  function buildText(layer, columns, group) {
    const kind = layer.kind;
    const el = doc.createElement('div');
    el.className = `layer layer-${kind}`;
    const textEl = doc.createElement('div');
    textEl.className = 'layer-text';
    el.appendChild(textEl);
    const filled = fillText(textEl, kind, layer, columns);
    if (!filled && layer.hide_when_empty !== false) return null;
    if (kind === 'clock' || kind === 'timer') {
      live.push({ el: textEl, kind, layer, shape: widestShape(textEl.textContent), top: null });
    }
    el.style.opacity = String(num(layer.opacity, 100) / 100);
    applyTextStyle(el, layer);
    textEl.style.margin = VALIGN_MARGINS[layer.valign] || VALIGN_MARGINS.middle;
    if (group) {
      el.style.fontSize = `${num(layer.scale, 100) / 100}em`;
      el.style.flex = group.direction === 'row' ? `${Math.max(1, num(layer.grow, 1))} 1 0` : '0 0 auto';
    }
    return el;
  }

  // A kept picture element is drawn again next time: no other layer takes it over.
  const holdsNoPicture = (el) => !el.querySelector('img.layer-img') && !el.classList.contains('layer-image');

  function buildImage(layer, k) {
    let el = pictures.get(layer.id);
    if (!el) {
      el = doc.createElement('div');
      const img = doc.createElement('img');
      img.alt = '';
      img.draggable = false;
      img.className = 'layer-img';
      el.appendChild(img);
      pictures.set(layer.id, el);
    }
    el.className = 'layer layer-image';
    el.removeAttribute('style');
    const img = el.firstChild;
    const url = layer.url ? String(layer.url) : '';
    if (url) {
      if (img.dataset.src !== url) {
        img.dataset.src = url;
        img.src = url;
      }
      img.hidden = false;
    } else {
      img.hidden = true;
    }
    const fit = { cover: 'cover', contain: 'contain', stretch: 'fill' }[layer.fit] || 'contain';
    img.style.objectFit = fit;
    const radius = num(layer.radius) ? `${num(layer.radius) * k}px` : '0';
    img.style.borderRadius = radius;
    el.style.borderRadius = radius;
    el.style.opacity = String(num(layer.opacity, 100) / 100);
    applyBorder(el, layer, k);
    el.style.boxShadow = boxShadow(layer.box_shadow, k);
    return el;
  }

  function buildMember(layer, k, H) {
    if (layer.kind === 'shape') return buildShape(doc, layer, k, H);
    if (layer.kind === 'image') return buildImage(layer, k);
    return null;
  }

  function buildGroup(group, columns, W, H, k) {
    const children = (group.children || []).filter((c) => c && c.visible !== false);
    const el = doc.createElement('div');
    el.className = 'layer layer-group';
    const texts = [];
    children.forEach((child, i) => {
      let childEl = null;
      if (TEXT_KINDS.has(child.kind)) {
        childEl = buildText(child, columns, group);
        if (!childEl) return;
        childEl.style.position = 'relative';
        texts.push(childEl);
      } else {
        childEl = buildMember(child, k, H);
        if (!childEl) return;
        childEl.classList.add('layer-backdrop');
        childEl.style.position = 'absolute';
        childEl.style.left = '0';
        childEl.style.top = '0';
        childEl.style.width = '100%';
        childEl.style.height = '100%';
        childEl.style.transform = 'none';
      }
      childEl.style.zIndex = String(children.length - i);
      el.appendChild(childEl);
    });
    if (!texts.length && group.hide_when_empty !== false) return null;
    place(el, group, W, H);
    el.style.flexDirection = group.direction === 'row' ? 'row' : 'column';
    el.style.gap = `${(H * num(group.gap, 1)) / 100}px`;
    el.style.opacity = String(num(group.opacity, 100) / 100);
    const pad = num(group.pad);
    el.style.padding = pad ? `${(H * pad) / 100}px` : '0';
    applyTextStyle(el, group);
    if (group.direction !== 'row' && texts.length) {
      if (group.valign !== 'top') texts[0].style.marginTop = 'auto';
      if (group.valign !== 'bottom') texts[texts.length - 1].style.marginBottom = 'auto';
    }
    return el;
  }

  /** Draws every layer of the theme for the columns (or none) and the info. */
  function draw(theme, columns, drawInfo) {
    cancel();
    info = drawInfo || {};
    const W = host.clientWidth;
    const H = host.clientHeight;
    height = H;
    const k = H / 1080;
    host.style.lineHeight = String(theme.line_height || 1.5);
    host.style.textShadow = textShadow(theme.shadow);
    live = [];
    animated = [];
    const keepPictures = new Set();
    const built = [];
    for (const layer of theme.layers || []) {
      if (!layer) continue;
      if (layer.kind === 'image') keepPictures.add(layer.id);
      for (const child of layer.children || []) if (child?.kind === 'image') keepPictures.add(child.id);
      if (layer.visible === false) continue;
      const liveBefore = live.length;
      let el = null;
      let fit = false;
      if (layer.kind === 'group') {
        el = buildGroup(layer, columns, W, H, k);
        fit = true;
      } else if (TEXT_KINDS.has(layer.kind)) {
        el = buildText(layer, columns, null);
        if (el) place(el, layer, W, H);
        fit = true;
      } else if (layer.kind === 'image') {
        el = buildImage(layer, k);
        place(el, layer, W, H);
      } else if (layer.kind === 'shape') {
        el = buildShape(doc, layer, k, H);
        place(el, layer, W, H);
      }
      if (!el) {
        live.length = liveBefore;
        continue;
      }
      // The theme editor finds a dragged layer by it.
      el.dataset.layerId = String(layer.id);
      const entry = { el, layer, fit };
      for (let i = liveBefore; i < live.length; i++) live[i].top = entry;
      built.push(entry);
      if (ANIMATED_KINDS.has(layer.kind)) animated.push(entry);
    }
    for (const id of pictures.keys()) if (!keepPictures.has(id)) pictures.delete(id);
    sized = built.filter((b) => b.fit);
    // Read while the host still holds the last drawing, laid out already: read after
    // the new layers are in, it would lay them out once at a size they do not keep.
    inherited = sized.length ? inheritedTextKey(host) : '';
    placeLayers(host, built, holdsNoPicture);
    for (const b of sized) fitText(b);
    reach = shadowReach(theme);
    drawn = built.map((b) => b.el);
    updateShadows();
  }

  const fontPx = (el) => parseFloat(doc.defaultView.getComputedStyle(el).fontSize) || 0;
  // A shadow in em is sized where it is set, on the text or any box around it.
  function largestFontAbove(node) {
    let px = 0;
    for (let el = node.parentElement; el; el = el === host ? null : el.parentElement) px = Math.max(px, fontPx(el));
    return px;
  }

  // What the drawing paints: each line of each text on its own (their boxes are
  // clear), and the other boxes whole. A group's members count, not the group.
  // Boxes come as the screen shows them, so a shadow's reach is scaled as a
  // shrunk stage (a preview) shows it too.
  function paintedBoxes() {
    const boxes = [];
    const range = doc.createRange();
    const scale = host.offsetWidth ? host.getBoundingClientRect().width / host.offsetWidth : 1;
    const addText = (el) => {
      const walker = doc.createTreeWalker(el, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        range.selectNodeContents(node);
        const reachPx = reach * largestFontAbove(node) * scale;
        for (const rect of range.getClientRects()) if (rect.width && rect.height) boxes.push({ rect, reachPx, text: true });
      }
    };
    const add = (el) => {
      if (hasText(el)) addText(el);
      else boxes.push({ rect: el.getBoundingClientRect(), text: false });
    };
    for (const el of drawn) {
      if (el.classList.contains('layer-group')) for (const member of el.children) add(member);
      else add(el);
    }
    return boxes;
  }
  const hasText = (el) => el.firstElementChild?.classList.contains('layer-text') ?? false;

  // Leaves the text shadows out while each would fall on plain black alone.
  function updateShadows() {
    const unseen = blackBehind && reach > 0 && !shadowsReachOthers(paintedBoxes());
    host.classList.toggle(UNSEEN_SHADOWS, unseen);
  }

  /** Says whether the stage under the layers is plain black. */
  function setBlackBehind(black) {
    if (black === blackBehind) return;
    blackBehind = black;
    updateShadows();
  }

  const fitText = (b) => fitLayer(b.el, b.layer, height, fitted, fitCache, inherited);

  /**
   * Fits the drawn text again, as it stands: a font that arrived since changes
   * its size, so sizes kept from before it came are dropped.
   */
  function refit() {
    fitCache.clear();
    for (const b of sized) fitText(b);
    updateShadows();
  }

  function cancel() {
    if (tick) clearTimeout(tick);
    tick = null;
  }

  function ticking() {
    return live.some((t) => t.kind === 'clock' || (t.kind === 'timer' && widgetTicks(info.timer)));
  }

  function updateLive() {
    const now = Date.now();
    const refit = new Set();
    for (const t of live) {
      const text = liveText(t.kind, t.layer, info, now);
      if (t.el.textContent === text) continue;
      t.el.textContent = text;
      // A text that grows (59:59 -> 1:00:00) would leave its box: fit that layer again.
      const shape = widestShape(text);
      if (shape !== t.shape) {
        t.shape = shape;
        if (t.top?.fit) refit.add(t.top);
      }
    }
    for (const top of refit) fitText(top);
    if (refit.size) updateShadows();
  }

  /** Aims one timer at the next whole second while a clock or running timer is on screen. */
  function scheduleLive(black) {
    cancel();
    if (black || doc.hidden || !ticking()) return;
    tick = setTimeout(() => {
      tick = null;
      updateLive();
      scheduleLive(black);
    }, msToNextSecond());
  }

  return {
    draw,
    refit,
    setBlackBehind,
    scheduleLive,
    animatedLayers: () => animated.map((entry) => entry.el),
  };
}
