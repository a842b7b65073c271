// The songs one word of the index occurs in, by ascending slot, each with the
// word's weighted count there. Kept as gaps and counts in variable-length
// integers, about two bytes a song, since the index holds millions of them.
#pragma once
#include <cstdint>
#include <vector>

namespace vl::lyrics {

class PostingList {
 public:
  // slot is above every slot already in the list.
  void append(std::uint32_t slot, std::uint32_t freq) {
    put(count_ == 0 ? slot : slot - last_);
    put(freq);
    last_ = slot;
    ++count_;
  }

  // fn(slot, freq) for every entry, in slot order.
  template <class Fn>
  void for_each(Fn&& fn) const {
    const std::uint8_t* p = bytes_.data();
    std::uint32_t slot = 0;
    for (std::uint32_t i = 0; i < count_; ++i) {
      slot = (i == 0 ? 0 : slot) + get(p);
      std::uint32_t freq = get(p);
      fn(slot, freq);
    }
  }

  // Drops the entries whose slot keep(slot) refuses.
  template <class Keep>
  void keep_if(Keep&& keep) {
    PostingList kept;
    for_each([&](std::uint32_t slot, std::uint32_t freq) {
      if (keep(slot)) kept.append(slot, freq);
    });
    kept.bytes_.shrink_to_fit();
    *this = std::move(kept);
  }

  std::uint32_t size() const { return count_; }
  std::size_t bytes() const { return bytes_.capacity(); }
  void shrink_to_fit() { bytes_.shrink_to_fit(); }

 private:
  void put(std::uint32_t v) {
    while (v >= 0x80) {
      bytes_.push_back(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    bytes_.push_back(static_cast<std::uint8_t>(v));
  }
  static std::uint32_t get(const std::uint8_t*& p) {
    std::uint32_t v = 0;
    for (int shift = 0;; shift += 7) {
      std::uint8_t b = *p++;
      v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
  }

  std::vector<std::uint8_t> bytes_;
  std::uint32_t count_ = 0;
  std::uint32_t last_ = 0;
};

}  // namespace vl::lyrics
