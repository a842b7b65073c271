// Adds or edits a picture, video or audio item of a run sheet: the media picker
// with a title field and, for a video, whether it starts by itself.
import { field, input } from './components/form.js';
import { createSelect } from './components/select.js';
import { openMediaPicker } from './media-picker.js';

const ITEM_WORDS = { image: 'image', video: 'video', audio: 'audio file' };
const AUTOPLAY = [{ value: true, label: 'Yes, start when it goes live' }, { value: false, label: 'No, wait for Play' }];

/** The item fields the events store takes. */
export function mediaItemPayload({ kind, media, title, autoplay, item }) {
  const payload = { kind, media_id: media.id, title };
  if (kind === 'video') payload.autoplay = !!autoplay;
  payload.repeat = !!item?.repeat;
  return payload;
}

export function openMediaItemDialog({ store, kind = 'image', item = null, onSave }) {
  const word = ITEM_WORDS[kind] ?? 'image';
  const title = input('media-item-title', item?.custom_title ?? '', 'Optional, replaces the file name in the run sheet');
  let autoplay = item?.autoplay ?? true;
  const select = kind === 'video' ? createSelect({ label: 'Auto play', onChange: (value) => { autoplay = value; } }) : null;
  if (select) {
    select.setOptions(AUTOPLAY);
    select.setValue(autoplay !== false);
  }
  return openMediaPicker({
    store,
    kind,
    title: item ? `Edit ${word}` : `Add ${word}`,
    confirmLabel: item ? 'Save' : `Add ${word}`,
    selectedId: item?.media_id ?? null,
    extra: (body) => {
      body.append(field('Title (optional)', 'media-item-title', title));
      if (select) body.append(field('Auto play', null, select.el));
    },
    onPick: (media) => onSave?.(mediaItemPayload({ kind, media, title: title.value, autoplay: autoplay !== false, item })),
  });
}
