// The page of every output window and of the stream window: a full-window stage
// that draws what the control window sends, plays video items and reports them,
// ends the presentation on Escape, and has itself renewed after many slides.
import { closeAllScreens, emit, listen, windowLabel } from './api.js';
import { finishRenewal, initDesktopFeel, isSuccessorPage, readHandover, renewPage } from './desktop.js';
import {
  EVENT_PAINTED, EVENT_READY, EVENT_STATE, EVENT_VIDEO, EVENT_VIDEO_STATE, normalizeOutputState, parseVideoCommand,
  readyPayload, videoStatePayload,
} from './output-state.js';
import { afterNextFrame } from './next-frame.js';
import { createRenewalCounter, handoverOf, playsVideoItem, takeOver } from './output-renewal.js';
import { createStage } from './render.js';

const report = (err) => console.error(err);
const CONTROL_WINDOW = 'main';

async function start() {
  initDesktopFeel();
  const label = windowLabel();
  const stageEl = document.getElementById('stage');
  const content = document.getElementById('content');
  const stage = createStage(stageEl, content, document.body, {
    video: true,
    onVideo: (state) => {
      emit(EVENT_VIDEO_STATE, videoStatePayload(label, state)).catch(report);
    },
  });

  document.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    closeAllScreens().catch(report);
  });

  new ResizeObserver(() => stage.refit()).observe(stageEl);

  // Only the control window says what the screens show and how their video plays.
  await listen(EVENT_VIDEO, (event) => {
    if (event.sender !== CONTROL_WINDOW) return;
    const cmd = parseVideoCommand(event.payload);
    if (cmd) stage.control(cmd);
  });
  const renewal = createRenewalCounter({
    request: () => renewPage(handoverOf(document)).catch(report),
    busy: () => playsVideoItem(document),
  });
  // The control window holds its own repaint back until the state is on this screen.
  const reportPainted = () => emit(EVENT_PAINTED, null).catch(report);
  const afterPaint = () => {
    if (document.hidden) reportPainted(); // no frame comes while hidden
    else afterNextFrame(reportPainted);
  };
  // A copy loaded to take this window's place: its first state is on screen already.
  let takingOver = isSuccessorPage();
  const handover = takingOver ? readHandover().catch((err) => { report(err); return null; }) : null;
  await listen(EVENT_STATE, (event) => {
    if (event.sender !== CONTROL_WINDOW) return;
    const first = takingOver;
    takingOver = false;
    const drewNew = stage.render(normalizeOutputState(event.payload), { animate: !first });
    if (first) handover.then((h) => takeOver(document, window, h, finishRenewal)).catch(report);
    if (drewNew) renewal.drew();
    afterPaint();
  });
  // Listening now: the control window answers with the current state.
  await emit(EVENT_READY, readyPayload(label));
}

start().catch(report);
