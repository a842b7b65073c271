// The Live pane of the Events, Songs and Bible regions: one template in the
// page, copied into each region's pane, then one scaled preview per pane and
// the status lines under them.
import { el } from '../components/form.js';
import { reportError } from '../error-log.js';
import { liveStatusText } from './output.js';

/** Fills every empty `.pane-live` from the page's one Live pane template. */
export function fillLivePanes(doc = document) {
  const template = doc.getElementById('live-pane-template');
  if (!template) return;
  for (const pane of doc.querySelectorAll('.pane-live')) {
    if (pane.childElementCount === 0) pane.append(template.content.cloneNode(true));
  }
}

/**
 * One preview per `.live-monitor` box, in page order (preview i reports its
 * video as "preview-{i}"). A preview plays a video item itself only while no
 * output window is open and its box is displayed.
 */
export function createLivePreviews({ store, outputState, createMonitor = null, reportVideo = null }) {
  const monitors = [];
  if (createMonitor) {
    document.querySelectorAll('.live-monitor').forEach((box, index) => {
      try {
        let monitor = null;
        monitor = createMonitor(box, {
          playsVideoItems: () => !!monitor && !store.get().outputOpen && monitor.visible(),
          onVideo: (state) => reportVideo?.(`preview-${index}`, state),
        });
        monitors.push(monitor);
      } catch (error) {
        reportError(error, 'live preview');
      }
    });
  }
  const statusLines = [...document.querySelectorAll('.live-status')];

  // Only the displayed previews are drawn; the others catch up when their tab is shown.
  function render() {
    const state = store.get();
    if (monitors.some((m) => m.visible())) {
      const out = outputState();
      for (const monitor of monitors) if (monitor.visible()) monitor.render(out);
    }
    const text = liveStatusText(state);
    for (const line of statusLines) {
      line.replaceChildren();
      line.hidden = text == null;
      if (text == null) continue;
      line.append(el('span', state.black ? 'live-dot black' : 'live-dot'), el('span', 'live-text', text));
    }
  }

  return {
    render,
    setAspect: (aspect) => { for (const monitor of monitors) monitor.setAspect(aspect); },
    control: (command) => { for (const monitor of monitors) monitor.control(command); },
  };
}
