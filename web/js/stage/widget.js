// The full-screen clock or timer of a run-sheet item, drawn in the box of the
// theme's main text layer.
import { applyBoxStyle } from './box-style.js';
import { bisect } from './fit.js';
import { msToNextSecond, widestShape, widgetTicks, widgetTime } from './widget-time.js';

const num = (v, d = 0) => (Number.isFinite(Number(v)) ? Number(v) : d);

/** The first visible group or lyrics layer of the theme, else the fallback's group. */
export function widgetAnchor(theme, fallback) {
  const found = (theme?.layers || []).find((l) => l && l.visible !== false && (l.kind === 'group' || l.kind === 'lyrics'));
  return found || fallback.layers[0];
}

/** The text to fit before the widget is shown: the widest it can get soon. */
export function widgetFitText(widget, now = Date.now()) {
  if (widget?.type === 'timer' && widget.mode === 'up') return '88:88:88';
  return widestShape(widgetTime(widget, now).text);
}

export function createWidgetView(area, panel, content) {
  const doc = area.ownerDocument;
  let ticker = null;
  let anchor = null;
  let size = { W: 0, H: 0 };
  let timeEl = null;
  let fittedShape = '';
  let fitted = 0;

  function cancel() {
    if (ticker) clearTimeout(ticker);
    ticker = null;
  }

  /** Places the area at the anchor's rectangle and styles the panel. */
  function layout(theme, fallback, W, H) {
    anchor = widgetAnchor(theme, fallback);
    size = { W, H };
    const k = H / 1080;
    area.style.left = `${(W * num(anchor.x)) / 100}px`;
    area.style.top = `${(H * num(anchor.y)) / 100}px`;
    area.style.width = `${(W * num(anchor.w)) / 100}px`;
    area.style.height = `${(H * num(anchor.h)) / 100}px`;
    const shape = (anchor.children || []).find((c) => c && c.visible !== false && c.kind === 'shape');
    if (shape) {
      applyBoxStyle(panel, { ...shape, pad: anchor.pad }, k, H);
    } else {
      applyBoxStyle(panel, { fill_mode: 'none', pad: anchor.pad }, k, H);
    }
    content.style.margin = 'auto 0';
    content.style.lineHeight = String(theme?.line_height || 1.5);
  }

  function fit() {
    const cs = doc.defaultView.getComputedStyle(panel);
    const padY = (parseFloat(cs.paddingTop) || 0) + (parseFloat(cs.paddingBottom) || 0);
    const padX = (parseFloat(cs.paddingLeft) || 0) + (parseFloat(cs.paddingRight) || 0);
    const availH = panel.clientHeight - padY;
    const availW = panel.clientWidth - padX;
    const cap = anchor.size_mode === 'fixed' ? (size.H * num(anchor.size, 6)) / 100 : null;
    const apply = (px) => {
      content.style.fontSize = `${px}px`;
    };
    const overflows = () => content.scrollHeight > availH || content.scrollWidth > availW;
    fitted = bisect(apply, overflows, availH, cap, 16, fitted);
  }

  function fitWith(shape) {
    timeEl.textContent = shape;
    fittedShape = shape;
    fit();
  }

  function update(widget) {
    const now = Date.now();
    const { text, done } = widgetTime(widget, now);
    // A text that outgrows what was fitted (9:59 PM -> 10:00 PM) is fitted again.
    const shape = widestShape(text);
    if (shape.length > fittedShape.length) fitWith(shape);
    timeEl.textContent = text;
    timeEl.classList.toggle('done', done);
    if (widgetTicks(widget) && !done) {
      ticker = setTimeout(() => {
        ticker = null;
        update(widget);
      }, msToNextSecond(now));
    }
  }

  /** Draws the widget: title over the time, fitted once, then ticking. */
  function render(widget) {
    cancel();
    content.replaceChildren();
    const col = doc.createElement('div');
    col.className = 'col';
    if (widget.title) {
      const title = doc.createElement('div');
      title.className = 'widget-title';
      title.textContent = String(widget.title);
      col.appendChild(title);
    }
    timeEl = doc.createElement('div');
    timeEl.className = 'widget-time';
    timeEl.lang = 'en';
    col.appendChild(timeEl);
    content.appendChild(col);
    fitWith(widgetFitText(widget));
    update(widget);
  }

  /** Fits the drawn widget again for the text it was fitted for. */
  function refit() {
    if (!timeEl?.isConnected) return;
    const shown = timeEl.textContent;
    fitWith(fittedShape);
    timeEl.textContent = shown;
  }

  return { layout, render, cancel, refit };
}
