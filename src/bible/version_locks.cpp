/*
 * Locks the mutexes of several versions in address order, so two commands that want the same
 * versions cannot each hold one and wait for the other.
 */
#include "bible/version_locks.h"

#include <algorithm>
#include <functional>
#include <numeric>


namespace vl::bible {

Result<VersionLocks> VersionLocks::lock(const std::vector<BibleHandle>& handles) {
  // Request positions, sorted by address: handles at 30, 10, 20 give 1, 2, 0.
  std::vector<std::size_t> order(handles.size());
  std::iota(order.begin(), order.end(), 0);
  auto address = [&](std::size_t i) { return handles[i].get(); };
  std::ranges::stable_sort(order, std::ranges::less{}, address);
  // After sorting, equal handles are neighbours.
  for (std::size_t i = 1; i < order.size(); ++i)
    if (address(order[i - 1]) == address(order[i])) return fail(kSameVersionTwice);

  VersionLocks locks;
  locks.guards_.resize(handles.size());
  for (std::size_t i : order) {
    // A poisoned one fails the call; those taken are released on return.
    locks.guards_[i].emplace(VL_TRY(handles[i]->db.lock()));
  }
  return locks;
}

}  // namespace vl::bible
