// Asked before a start would put a full-screen output on the screen the control
// window itself is on (no other screen is there): it would cover the operator's
// own window until Escape. Answers "cover", "stream" or null (nothing starts).
import { el } from '../components/form.js';
import { openModal } from '../components/modal.js';

export const COVER_TITLE = 'Present on this screen?';
export const COVER_TEXT = 'No screen is connected apart from the one this window is on. A full-screen output '
  + 'there covers this window until you press Escape. The stream window shows the output in an ordinary window '
  + 'instead.';

export function askBeforeCovering() {
  return new Promise((resolve) => {
    let answer = null;
    const choose = (value) => (close) => {
      answer = value;
      close();
    };
    openModal({
      title: COVER_TITLE,
      build: (body) => body.append(el('p', 'confirm-text', COVER_TEXT)),
      actions: [
        { label: 'Cancel', onClick: (close) => close() },
        { label: 'Cover this screen', onClick: choose('cover') },
        { label: 'Open the stream window', primary: true, onClick: choose('stream') },
      ],
      onClose: () => resolve(answer),
    });
  });
}
