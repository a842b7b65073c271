// The one drawing engine for slides: output windows, previews, slide lists and the
// Fonts page all draw through these. It imports nothing outside stage/, so the
// output page stays small.
export { FALLBACK_THEME, blankLayer } from './theme-model.js';
export { DEFAULT_FONT_STACK, fontStack, languageStylesKey, renderLines, setLanguageStyles } from './stage/fonts.js';
export { durationText, widgetTime } from './stage/widget-time.js';
export { bisect } from './stage/fit.js';
export { FRAMES, playTransition } from './stage/transitions.js';
export { themeBackground } from './stage/background.js';
export { createStage } from './stage/stage.js';
