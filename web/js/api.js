// One wrapper per back-end command. Each returns the call's promise unchanged:
// it resolves with the command's JSON value and rejects with its message.
// Arguments travel in camel case; the back end maps them to its own names.
import { invoke, invokeBytes } from './desktop.js';

export {
  chooseFiles, chooseSavePath, convertFileSrc, emit, emitTo, listen, printPage, savePathWithExtension, windowLabel,
} from './desktop.js';

// Frame
export const logFrontendError = (message, source) => invoke('log_frontend_error', { message, source });
export const readLog = () => invoke('read_log');
export const openLogFolder = () => invoke('open_log_folder');
export const getAppVersion = () => invoke('get_app_version');
export const checkForUpdates = () => invoke('check_for_updates');
export const openDownload = (url) => invoke('open_download', { url });

// Songs
// `caller` names the view that searches: only that view's next search makes the
// library stop this one (answering "Search cancelled", an answer the view no
// longer waits for). Without it no other search stops this one. `limit` (1 to
// 10,000) answers only the first hits.
export const searchSongs = (query, lang, caller, limit) => invoke('search_songs', {
  query, lang, ...(caller ? { caller } : {}), ...(limit ? { limit } : {}),
});
export const songLanguages = () => invoke('song_languages');
export const createSong = (song) => invoke('create_song', { song });
export const updateSong = (id, song) => invoke('update_song', { id, song });
export const deleteSong = (id) => invoke('delete_song', { id });
export const composeBody = (stanzas) => invoke('compose_body', { stanzas });
export const previewSlides = (body) => invoke('preview_slides', { body });
// No splitting and no transposition always travel as null, never as 0.
export const getSong = (id, options = {}) => invoke('get_song', {
  id,
  maxLines: options?.maxLines || null,
  transpose: options?.transpose || null,
});

// Media
export const listMedia = () => invoke('list_media');
// Paths only: the back end copies each file itself.
export const importMediaPaths = (paths) => invoke('import_media_paths', { paths });
// The body is the picture's bytes; the id travels in the "x-id" header.
export const saveMediaThumb = (id, bytes) => invokeBytes('save_media_thumb', bytes, { 'x-id': String(id) });
export const renameMedia = (id, name) => invoke('rename_media', { id, name });
export const mediaUsage = (id) => invoke('media_usage', { id });
export const deleteMedia = (id) => invoke('delete_media', { id });
export const touchMedia = (id) => invoke('touch_media', { id });
export const markMediaAudio = (id) => invoke('mark_media_audio', { id });

// Themes and fonts
export const listThemes = () => invoke('list_themes');
export const listSystemFonts = () => invoke('list_system_fonts');
export const createTheme = (name, theme) => invoke('create_theme', { name, theme });
export const updateTheme = (id, name, theme) => invoke('update_theme', { id, name, theme });
export const deleteTheme = (id) => invoke('delete_theme', { id });
export const resetThemes = () => invoke('reset_themes');
export const exportTheme = (id, path) => invoke('export_theme', { id, path });
export const importTheme = (path) => invoke('import_theme', { path });

// Output screens
export const listMonitors = () => invoke('list_monitors');
export const openScreen = (label, x, y) => invoke('open_screen', { label, x, y });
export const closeScreen = (label) => invoke('close_screen', { label });
export const closeAllScreens = () => invoke('close_all_screens');
export const identifyScreens = () => invoke('identify_screens');
export const openStreamWindow = () => invoke('open_stream_window');

// Bible
export const bibleVersions = () => invoke('bible_versions');
export const searchBible = (translation, query) => invoke('search_bible', { translation, query });
export const biblePassage = (translations, book, chapter, verseStart, verseEnd) => invoke('bible_passage', {
  translations,
  book,
  chapter,
  verseStart: verseStart === undefined ? null : verseStart,
  verseEnd: verseEnd === undefined ? null : verseEnd,
});
export const bibleBooks = (translation) => invoke('bible_books', { translation });
export const bibleChapter = (translations, book, chapter) => invoke('bible_chapter', { translations, book, chapter });
export const parseReference = (translation, input) => invoke('parse_reference', { translation, input });
export const crossRefs = (translation, reference) => invoke('cross_refs', { translation, reference });
export const remoteBibles = () => invoke('remote_bibles');
export const downloadBible = (id) => invoke('download_bible', { id });
export const removeBible = (id) => invoke('remove_bible', { id });

// Events and run sheets
export const listEvents = (templates = false) => invoke('list_events', { templates });
export const copyEvent = (id, name, asTemplate) => invoke('copy_event', { id, name, asTemplate });
export const createEvent = (event) => invoke('create_event', { event });
export const updateEvent = (id, event) => invoke('update_event', { id, event });
export const deleteEvent = (id) => invoke('delete_event', { id });
export const listEventItems = (eventId) => invoke('list_event_items', { eventId });
export const addEventItem = (eventId, item) => invoke('add_event_item', { eventId, item });
export const updateEventItem = (id, item) => invoke('update_event_item', { id, item });
export const removeEventItem = (id) => invoke('remove_event_item', { id });
export const moveEventItem = (id, delta) => invoke('move_event_item', { id, delta });
export const setEventBackground = (id, background) => invoke('set_event_background', { id, background });
export const setItemBackground = (id, background) => invoke('set_item_background', { id, background });
export const setEventTheme = (id, themeId) => invoke('set_event_theme', { id, themeId });
export const setItemTheme = (id, themeId) => invoke('set_item_theme', { id, themeId });
export const setItemTransition = (id, transition) => invoke('set_item_transition', { id, transition });
export const exportRunSheetText = (eventId, includeLyrics, includeChords, transposes) =>
  invoke('export_run_sheet_text', { eventId, includeLyrics, includeChords, transposes });
export const saveTextFile = (path, content) => invoke('save_text_file', { path, content });
