/*
 * Counts key presses, skipping those found in a ring of recent ones.
 */
#include "platform/pure/key_press_count.h"

#include <algorithm>

namespace vl {

void KeyPressCount::saw(std::uint32_t time, std::uint16_t keycode, std::uint32_t modifiers) {
  // Unused ring entries have time 0, so they cannot match a press that is looked up here.
  if (time != 0) {
    const bool again = std::any_of(recent_.begin(), recent_.end(), [&](const Press& p) {
      return p.time == time && p.keycode == keycode && p.modifiers == modifiers;
    });
    if (again) return;
    recent_[next_] = {time, keycode, modifiers};
    // The oldest entry is overwritten once the ring is full.
    next_ = (next_ + 1) % kRemembered;
  }
  ++count_;
}

void KeyPressCount::reset() {
  recent_ = {};
  next_ = 0;
  count_ = 0;
}

}  // namespace vl
