/*
 * Gives each distinct word a dense id through a hash table with linear probing. Slots hold hash
 * and id; the bytes lie end to end in bytes_, cut by starts_.
 */
#include "lyrics/term_table.h"

#include <functional>

namespace vl::lyrics {
namespace {
std::uint64_t hash_of(std::string_view term) { return std::hash<std::string_view>{}(term); }
}  // namespace

// Returns the word's slot or the first free one; slots_ must not be empty. The loop ends because
// at least half the slots stay free. With 1024 slots a probe at 1023 goes on at 0.
std::size_t TermTable::find_slot(std::string_view term, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.id == kNone || (slot.hash == hash && text(slot.id) == term)) return i;
  }
}

std::uint32_t TermTable::find(std::string_view term) const {
  if (slots_.empty()) return kNone;
  return slots_[find_slot(term, hash_of(term))].id;
}

std::uint32_t TermTable::insert(std::string_view term) {
  // Grows before probing, as growing would invalidate the slot reference below. With 1024 slots
  // the 513th word gives 513 * 2 = 1026 and doubles the array.
  if ((size() + 1) * 2 > slots_.size()) grow();
  std::uint64_t hash = hash_of(term);
  Slot& slot = slots_[find_slot(term, hash)];
  if (slot.id != kNone) return slot.id;
  slot = Slot{hash, static_cast<std::uint32_t>(size())};
  bytes_.append(term);
  starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  return slot.id;
}

void TermTable::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.id == kNone) continue;
    std::size_t i = s.hash & mask;
    while (slots_[i].id != kNone) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void TermTable::clear() {
  slots_.clear();
  bytes_.clear();
  // The single 0 keeps size() at 0 and is the start of the next word.
  starts_.assign(1, 0);
}

}  // namespace vl::lyrics
