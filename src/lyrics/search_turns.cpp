/*
 * Maps each named caller to the stop source of its current search, under one mutex: take() stops
 * the previous source and hands out a Turn on a new one, whose destructor calls give_up() to
 * remove the entry.
 */
#include "lyrics/search_turns.h"

#include <utility>

namespace vl::lyrics {

SearchTurns::Turn::Turn(Turn&& other) noexcept
    : turns_(std::exchange(other.turns_, nullptr)),
      caller_(std::move(other.caller_)),
      stop_(std::move(other.stop_)) {}

SearchTurns::Turn::~Turn() {
  if (turns_) turns_->give_up(caller_, stop_);
}

SearchTurns::Turn SearchTurns::take(std::string caller, std::uint64_t order) {
  std::lock_guard lock(mutex_);
  ++taken_;
  if (caller.empty()) return Turn(nullptr, {}, std::stop_token());
  auto it = holders_.find(caller);
  // Equal orders do not refuse: the later call to take() wins.
  if (it != holders_.end() && it->second.order > order) {
    std::stop_source superseded;
    superseded.request_stop();
    return Turn(nullptr, {}, superseded.get_token());
  }
  if (it == holders_.end()) {
    it = holders_.emplace(caller, Holder{order, {}}).first;
  } else {
    it->second.source.request_stop();
    it->second = Holder{order, {}};
  }
  return Turn(this, std::move(caller), it->second.source.get_token());
}

void SearchTurns::give_up(const std::string& caller, const std::stop_token& mine) {
  std::lock_guard lock(mutex_);
  auto it = holders_.find(caller);
  // Tokens are equal here only when they come from the same source, so an older turn ending late
  // leaves its successor's entry.
  if (it != holders_.end() && it->second.source.get_token() == mine) holders_.erase(it);
}

std::uint64_t SearchTurns::taken() const {
  std::lock_guard lock(mutex_);
  return taken_;
}

std::size_t SearchTurns::callers() const {
  std::lock_guard lock(mutex_);
  return holders_.size();
}

}  // namespace vl::lyrics
