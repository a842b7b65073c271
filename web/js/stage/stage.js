// One stage: draws an OutputState (background, theme layers, full-screen widget,
// black screen, slide transitions) into the stage element it is given.
import { FALLBACK_THEME } from '../theme-model.js';
import { createBackground, themeBackground } from './background.js';
import { fontStack, languageStylesKey, setLanguageStyles } from './fonts.js';
import { createLayerPainter } from './layers.js';
import { playTransition } from './transitions.js';
import { isPlainBlack } from './unseen-shadows.js';
import { createWidgetView } from './widget.js';

function div(doc, className) {
  const el = doc.createElement('div');
  el.className = className;
  return el;
}

export function createStage(stageEl, content, backdrop, { video = true, onVideo = null, playItems = () => false } = {}) {
  const doc = stageEl.ownerDocument;
  const bgHost = div(doc, 'stage-bg');
  const layerHost = div(doc, 'layer-host');
  const area = div(doc, 'theme-area');
  const panel = div(doc, 'theme-panel');
  area.hidden = true;
  content.classList.add('content');
  panel.appendChild(content);
  area.appendChild(panel);
  stageEl.prepend(bgHost, layerHost, area);

  const background = createBackground(bgHost, { video, onVideo, playItems });
  const layers = createLayerPainter(layerHost);
  const widgetView = createWidgetView(area, panel, content);

  let current = null;
  let theme = FALLBACK_THEME;
  let info = {};
  let lastSignature = '';
  let lastLayerKey = null;

  const size = () => ({ W: stageEl.clientWidth, H: stageEl.clientHeight });
  // What the layers were drawn for: the same state sent again keeps them and their fitted sizes.
  const layerKey = (columns) => {
    const { W, H } = size();
    return JSON.stringify([theme, columns, info, languageStylesKey(), W, H]);
  };
  const isVisible = (state) => !state.black && Boolean(state.widget || state.columns?.length);

  // A font is fetched only once text first needs it, so the first slide in a
  // script is measured with a fallback font: each font still on its way when
  // text is drawn has the text drawn by then fitted again once it is in. (The
  // engine reports a font shown in a fallback meanwhile as "error", and sends
  // no loading events for it.)
  const awaitedFonts = new WeakSet();
  function refitText() {
    if (!current) return;
    layers.refit();
    if (!area.hidden) widgetView.refit();
    refitWhenFontsLoad();
  }
  function refitWhenFontsLoad() {
    for (const face of doc.fonts ?? []) {
      if (face.status === 'loaded' || face.status === 'unloaded' || awaitedFonts.has(face)) continue;
      awaitedFonts.add(face);
      face.loaded.then(refitText, () => {}); // a font that fails leaves its fallback, as fitted
    }
  }

  function drawWidget(state) {
    lastLayerKey = null;
    layers.draw(theme, null, info);
    layers.scheduleLive(state.black);
    area.hidden = false;
    widgetView.render(state.widget);
    refitWhenFontsLoad();
  }

  /** Draws the state; answers whether it drew something new (not the same slide again). */
  function render(stateIn, { animate = false } = {}) {
    const state = stateIn && typeof stateIn === 'object' ? stateIn : {};
    current = state;
    widgetView.cancel();
    if (backdrop) backdrop.style.background = '#000';
    theme = state.theme && typeof state.theme === 'object' ? state.theme : FALLBACK_THEME;
    info = state.info && typeof state.info === 'object' ? state.info : {};
    const display = state.display || {};
    setLanguageStyles(display.langFonts);
    const { W, H } = size();
    widgetView.layout(theme, FALLBACK_THEME, W, H);

    const bg = themeBackground(theme.background) || state.background || { kind: 'color', color: display.bg || '#000000' };
    background.set(bg, display);
    background.sync(Boolean(state.black));
    // While an older background fades out under it, it still shows.
    layers.setBlackBehind(isPlainBlack(bg) && bgHost.children.length === 1);

    const transition = state.transition || theme.transition || 'fade';
    const speed = theme.transition_ms ?? 250;

    stageEl.style.color = state.background?.text || theme.color || '#ffffff';
    stageEl.style.fontFamily = fontStack(theme.font);
    if (theme.weight) stageEl.style.fontWeight = String(theme.weight);
    stageEl.style.textAlign = theme.align || 'center';
    stageEl.classList.toggle('hidden', Boolean(state.black));

    const visible = isVisible(state);
    if (state.widget && visible) {
      drawWidget(state);
      const w = state.widget;
      const signature = [w.type, w.mode, w.title, w.format, w.seconds, w.target].join('|');
      const changed = signature !== lastSignature;
      if (animate && changed) playTransition(content, transition, speed);
      lastSignature = signature;
      return changed;
    }
    area.hidden = true;
    const columns = visible ? state.columns : null;
    const key = layerKey(columns);
    const redrawn = key !== lastLayerKey;
    if (redrawn) {
      lastLayerKey = key;
      layers.draw(theme, columns, info);
      refitWhenFontsLoad();
    }
    layers.scheduleLive(state.black);
    if (!visible) return false;
    const signature = JSON.stringify(state.columns);
    if (animate && signature !== lastSignature) {
      for (const el of layers.animatedLayers()) playTransition(el, transition, speed);
    }
    lastSignature = signature;
    return redrawn;
  }

  function refit() {
    if (!current) return;
    lastLayerKey = null;
    const { W, H } = size();
    widgetView.layout(theme, FALLBACK_THEME, W, H);
    const visible = isVisible(current);
    if (current.widget && visible) {
      drawWidget(current);
      return;
    }
    const columns = visible ? current.columns : null;
    lastLayerKey = layerKey(columns);
    layers.draw(theme, columns, info);
    refitWhenFontsLoad();
    layers.scheduleLive(current.black);
  }

  doc.addEventListener('visibilitychange', () => {
    if (!current) return;
    background.sync(Boolean(current.black));
    layers.scheduleLive(Boolean(current.black));
  });

  return { render, control: (cmd) => background.control(cmd), refit };
}
