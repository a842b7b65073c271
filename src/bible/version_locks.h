// Several versions locked at once, always in ascending order of their handle's
// address: the one order every command that locks several versions follows.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/cached_connection.h"
#include "core/guarded.h"
#include "core/result.h"
#include "lib/bible_state.h"

namespace vl::bible {

inline constexpr const char* kSameVersionTwice = "Choose two different Bible versions.";

class VersionLocks {
 public:
  using Guard = Guarded<sqlite::CachedConnection>::Guard;

  // Fails with kSameVersionTwice, before locking anything, when one handle is
  // given twice; with the poisoned-lock text (logged) when a mutex is poisoned.
  static Result<VersionLocks> lock(const std::vector<BibleHandle>& handles);

  // The locked connection of the version at request position i.
  sqlite::CachedConnection& at(std::size_t i) { return **guards_[i]; }

 private:
  std::vector<std::optional<Guard>> guards_;  // by request position
};

}  // namespace vl::bible
