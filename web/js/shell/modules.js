// Loads the modules of the other subsystems that the shell wires together. Each
// is optional: one that is missing or fails to load leaves its part of the
// window empty instead of stopping the whole page, and the failure is logged.
import { reportError } from '../error-log.js';

export async function loadModules(names) {
  const entries = await Promise.all(names.map(async (name) => {
    try {
      return [name, await import(`../${name}.js`)];
    } catch (error) {
      reportError(`module js/${name} could not be loaded: ${error?.message ?? error}`, 'main');
      return [name, null];
    }
  }));
  return Object.fromEntries(entries);
}
