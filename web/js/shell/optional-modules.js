// The modules of the other subsystems that the shell wires together, by file
// name under js/. The page runs this file first: it asks for them all at once,
// so that their imports load beside main.js's own instead of after them (each
// level of imports is one more round trip to the program). A module that fails
// here is reported when main.js asks for it again (shell/modules.js).
export const MODULES = [
  'display', 'service-timer', 'columns', 'background', 'theme', 'media', 'render', 'monitor',
  'screens', 'media-player', 'updates', 'settings-dialog',
  'songs-view', 'song-editor', 'bible-library', 'bible', 'bible-search',
  'events', 'event-dialogs', 'media-view',
];

for (const name of MODULES) import(`../${name}.js`).catch(() => {});
