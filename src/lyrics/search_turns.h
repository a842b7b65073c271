// Searches take turns at the song library: the newest one asked for has the
// turn, and any older one, still waiting for the library or running, stops at
// its next check and answers kSearchCancelled. So typing never waits behind the
// search of a text already typed over.
#pragma once
#include <cstdint>
#include <mutex>
#include <stop_token>

namespace vl::lyrics {

class SearchTurns {
 public:
  // A new turn; every earlier one is asked to stop.
  std::stop_token take() {
    std::lock_guard lock(mutex_);
    latest_.request_stop();
    latest_ = std::stop_source();
    ++taken_;
    return latest_.get_token();
  }
  std::uint64_t taken() const {
    std::lock_guard lock(mutex_);
    return taken_;
  }

 private:
  mutable std::mutex mutex_;
  std::stop_source latest_;
  std::uint64_t taken_ = 0;
};

// The turns of the program's song searches (there is one song search box).
SearchTurns& song_search_turns();

}  // namespace vl::lyrics
