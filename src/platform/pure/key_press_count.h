// Key presses a web view was handed, each counted once.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace vl {

// The web engine hands a key press its page did not use back to the window's
// event handling, so the same press reaches the view's key handler a second
// time, as a copy stamped like the original. A press is known again by its X
// time, key and modifiers; presses without a time (synthesised ones) are
// always new.
class KeyPressCount {
 public:
  void saw(std::uint32_t time, std::uint16_t keycode, std::uint32_t modifiers);
  unsigned long count() const { return count_; }
  void reset();

 private:
  struct Press {
    std::uint32_t time = 0;
    std::uint16_t keycode = 0;
    std::uint32_t modifiers = 0;
  };
  // Enough for every press still waiting in the engine's queue of a stalled page.
  static constexpr std::size_t kRemembered = 256;
  std::array<Press, kRemembered> recent_{};
  std::size_t next_ = 0;
  unsigned long count_ = 0;
};

}  // namespace vl
