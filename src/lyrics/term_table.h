// The words of the song index and their dense ids. Building the index looks up
// every token of every song, so this is open addressing over one flat array,
// with the words' bytes kept together.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vl::lyrics {

class TermTable {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // The word's id, or kNone.
  std::uint32_t find(std::string_view term) const;
  // The word's id; a new word gets the next one (size() before the call).
  std::uint32_t insert(std::string_view term);
  std::string_view text(std::uint32_t id) const {
    return std::string_view(bytes_).substr(starts_[id], starts_[id + 1] - starts_[id]);
  }
  std::size_t size() const { return starts_.size() - 1; }
  void clear();

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t id = kNone;
  };
  std::size_t find_slot(std::string_view term, std::uint64_t hash) const;
  void grow();

  std::vector<Slot> slots_;  // a power of two, at most half full
  std::string bytes_;
  std::vector<std::uint32_t> starts_{0};  // id -> start of its bytes; one more at the end
};

}  // namespace vl::lyrics
