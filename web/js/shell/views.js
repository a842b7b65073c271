// The one shape of a view of the control window.
//
// A view module exports one factory (createSongsView, createScreens, ...) that
// takes one context object and answers one view:
//
//   context  { store, setLive, clearOutput, toggleBlack, switchTab, announce,
//              outputState, outputStateFor, versions, api, on, use, root }
//            and the few arguments of the view's own interface
//   view     { el, focus(), activate(), actions }
//
// `root` is the view's region of the page, `on` the shortcut registry, `use`
// (module, name) an export of another optional module. `el` is the view's home
// list (Escape asks whether the focus is in it), `focus()` puts the keyboard
// there and `activate()` runs each time the view's tab is shown. `actions` maps
// the shortcut actions of TAB_ACTIONS to handlers that the shell calls only
// while the view's tab is the current one; a handler answering false leaves the
// key alone. Operations that other parts call (newSong, pushAll, ...) sit beside
// these on the same object.
import { reportError } from '../error-log.js';

// Shortcut actions that belong to whichever view is shown.
export const TAB_ACTIONS = [
  'slide.next', 'slide.prev', 'slide.jump', 'song.edit', 'event.add', 'timer.toggle', 'item.up', 'item.down',
  'item.delete',
];

/**
 * Makes one view. A missing factory (the module is not shipped yet) or a factory
 * answering null gives null quietly; a factory that throws or answers something
 * that is not a view is a fault and is logged.
 */
export function createView(name, factory, context, report = reportError) {
  if (typeof factory !== 'function') return null;
  let view;
  try {
    view = factory(context);
  } catch (error) {
    report(error, name);
    return null;
  }
  if (view == null) return null;
  if (typeof view !== 'object' || typeof view.focus !== 'function') {
    report(`${name} answered no view (an object with focus())`, name);
    return null;
  }
  return view;
}

export function activateView(view) {
  if (!view) return;
  if (typeof view.activate === 'function') view.activate();
  else view.focus();
}

/** One registration per tab action, handed to the view of the current tab. */
export function routeTabActions(on, currentView) {
  for (const action of TAB_ACTIONS) {
    on(action, (event) => {
      const handler = currentView()?.actions?.[action];
      return typeof handler === 'function' ? handler(event) !== false : false;
    });
  }
}
