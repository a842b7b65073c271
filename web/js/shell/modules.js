// Loads the modules of the other subsystems that the shell wires together. Each
// is optional: one that is missing or fails to load leaves its part of the
// window empty instead of stopping the whole page, and a real fault is logged.
import { reportError } from '../error-log.js';

// The module js/{name}.js, or null when it is not there or cannot be loaded.
export async function importOptional(name) {
  try {
    return await import(`../${name}.js`);
  } catch (error) {
    // A file that is not there is answered with the page itself (text/html): that
    // view simply has not been built. Anything else is a real fault.
    const message = String(error?.message ?? error);
    if (!/MIME type/i.test(message) && !(await servedAsPage(name))) {
      reportError(`module js/${name} could not be loaded: ${message}`, 'main');
    }
    return null;
  }
}

// True when js/{name}.js is answered with the page, that is, it is not shipped.
async function servedAsPage(name) {
  try {
    const response = await fetch(new URL(`../${name}.js`, import.meta.url));
    return /text\/html/i.test(response.headers.get('content-type') ?? '');
  } catch {
    return false;
  }
}

export async function loadModules(names) {
  const modules = await Promise.all(names.map(importOptional));
  return Object.fromEntries(names.map((name, i) => [name, modules[i]]));
}

/**
 * The export `name` of the loaded module `module`, or null. A module that is not
 * shipped yet answers null quietly; one that is there without the export is a
 * fault (a renamed or misspelt factory would otherwise just disable its view),
 * so that is logged, once per export.
 */
export function exportLookup(modules, report = reportError) {
  const told = new Set();
  return (module, name) => {
    const loaded = modules[module];
    if (!loaded) return null;
    if (typeof loaded[name] !== 'undefined') return loaded[name];
    if (!told.has(`${module}.${name}`)) {
      told.add(`${module}.${name}`);
      report(`module js/${module} has no export ${name}`, 'main');
    }
    return null;
  };
}
