// Turns the one live content of the control window into the OutputState that
// output windows and previews draw. The helpers of other modules (columns,
// backgrounds, themes, the service timer) are passed in; where one is missing
// the plainest faithful form is used.

function plainColumn(column) {
  const lines = String(column?.text ?? '').split('\n')
    .map((text) => ({ text, lang: column?.lang ?? '' }));
  return { ref: column?.ref ?? '', lines };
}

function plainBackground(display) {
  return { kind: 'color', color: display?.bg ?? '#000000', text: null };
}

export function createOutputState(store, {
  buildColumn = null, resolveBackground = null, resolveTheme = null, enrichTheme = null, timerWidget = null,
} = {}) {
  function outputState() {
    const state = store.get();
    const live = state.live ?? null;
    const mode = state.display?.translit ?? 'off';
    const columns = live
      ? (live.columns ?? []).map((column) => (buildColumn ? buildColumn(column, mode) : plainColumn(column)))
      : [];
    return {
      columns,
      widget: live?.widget ?? null,
      background: resolveBackground
        ? resolveBackground(live?.bg ?? null, state.display, state.media)
        : plainBackground(state.display),
      transition: live?.transition ?? null,
      theme: resolveTheme ? resolveTheme(live?.theme ?? null, store) : null,
      info: {
        title: live?.title ?? '',
        eventName: live?.eventName ?? '',
        next: live?.next ?? null,
        timer: timerWidget && state.serviceTimer ? timerWidget(state.serviceTimer) : null,
      },
      black: !!state.black,
      display: state.display,
    };
  }

  function outputStateFor(config) {
    const out = outputState();
    const themes = store.get().themes ?? {};
    if (config?.themeId != null && themes[config.themeId]) {
      const row = themes[config.themeId];
      out.theme = enrichTheme ? enrichTheme(row.theme, store) : row.theme;
    }
    if (config?.bgMode === 'color') {
      out.background = { kind: 'color', color: config.bgColor, text: out.background?.text ?? null };
    }
    if (config?.shows === 'info') {
      out.columns = [];
      out.widget = null;
    }
    return out;
  }

  return { outputState, outputStateFor };
}

// The text of the live status line, or null when the line is hidden.
export function liveStatusText({ live, black }) {
  if (black) return 'Black screen';
  if (!live) return null;
  const ref = live.columns?.[0]?.ref;
  return ref ? `Live · ${ref}` : `Live · slide ${(Number(live.index) || 0) + 1}`;
}
