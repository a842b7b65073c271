// Scaled previews: a full 1920-pixel-wide stage shrunk to fit its box, so a
// preview shows exactly what the projector shows.
import { createStage } from './render.js';

export const VIRTUAL_WIDTH = 1920;

export function createMonitor(box, { playsVideoItems = () => false, onVideo = null } = {}) {
  const doc = box.ownerDocument;
  const stageEl = doc.createElement('div');
  stageEl.className = 'stage';
  stageEl.style.position = 'absolute';
  stageEl.style.left = '0';
  stageEl.style.top = '0';
  stageEl.style.transformOrigin = '0 0';
  const content = doc.createElement('div');
  content.className = 'content';
  stageEl.appendChild(content);
  box.appendChild(stageEl);
  const stage = createStage(stageEl, content, null, { video: false, playItems: playsVideoItems, onVideo });
  let aspect = 16 / 9;
  let lastWidth = -1;

  // The stage keeps its full size even while the box is hidden; only the scale
  // follows the box.
  function layout() {
    stageEl.style.width = `${VIRTUAL_WIDTH}px`;
    stageEl.style.height = `${VIRTUAL_WIDTH / aspect}px`;
    const w = box.clientWidth;
    lastWidth = w;
    if (!w) return;
    stageEl.style.transform = `scale(${w / VIRTUAL_WIDTH})`;
    stage.refit();
  }

  box.style.aspectRatio = String(aspect);
  layout();
  if (typeof ResizeObserver === 'function') {
    new ResizeObserver(() => {
      if (box.clientWidth !== lastWidth) layout();
    }).observe(box);
  }

  return {
    render(state) {
      if (lastWidth <= 0) layout();
      stage.render(state);
    },
    control: (cmd) => stage.control(cmd),
    // Displayed: in the document, not under display: none, and with a width.
    visible: () => box.isConnected && box.getClientRects().length > 0 && box.clientWidth > 0,
    setAspect(a) {
      const next = Number(a);
      if (!Number.isFinite(next) || next <= 0) return;
      aspect = next;
      box.style.aspectRatio = String(aspect);
      layout();
    },
  };
}
