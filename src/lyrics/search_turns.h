// Searches of one caller take turns at the song library: the newest one that
// caller asked for has the turn, and its older ones, still waiting for the
// library or running, stop at their next check and answer kSearchCancelled. So
// typing never waits behind the search of a text already typed over. Callers
// are kept apart: one view's search never stops another's, and a search that
// names no caller is a caller of its own, never stopped.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>

namespace vl::lyrics {

class SearchTurns {
 public:
  // One search's turn; it gives the caller's place up when it ends, unless a
  // newer search of the caller has taken it meanwhile.
  class Turn {
   public:
    Turn(Turn&& other) noexcept;
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    Turn& operator=(Turn&&) = delete;
    ~Turn();
    // Asked to stop once a newer search of the same caller has taken the turn.
    const std::stop_token& stop() const { return stop_; }

   private:
    friend class SearchTurns;
    Turn(SearchTurns* turns, std::string caller, std::stop_token stop)
        : turns_(turns), caller_(std::move(caller)), stop_(std::move(stop)) {}
    SearchTurns* turns_;  // null: nothing to give up
    std::string caller_;
    std::stop_token stop_;
  };

  // `caller` says who searches (empty: nobody in particular); `order` is when
  // the call arrived, so a search that arrived earlier but starts later is
  // already superseded rather than superseding the newer one.
  Turn take(std::string caller, std::uint64_t order);
  std::uint64_t taken() const;
  // Callers with a search under way.
  std::size_t callers() const;

 private:
  struct Holder {
    std::uint64_t order;
    std::stop_source source;
  };
  void give_up(const std::string& caller, const std::stop_token& mine);

  mutable std::mutex mutex_;
  std::map<std::string, Holder, std::less<>> holders_;
  std::uint64_t taken_ = 0;
};

// The turns of the program's song searches.
SearchTurns& song_search_turns();

}  // namespace vl::lyrics
