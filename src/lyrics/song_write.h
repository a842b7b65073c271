// Writing the song library. The caller holds the song library lock; errors are the
// database layer's texts, not logged here.
#pragma once
#include <cstdint>

#include "core/result.h"
#include "core/sqlite.h"
#include "lyrics/song_input.h"

namespace vl::lyrics {

// The new song's id.
Result<std::int64_t> insert_song(sqlite::Connection& db, const SongFields& song);
// false when no song has that id.
Result<bool> update_song(sqlite::Connection& db, std::int64_t id, const SongFields& song);
// Removes the song and its book_numbers rows together; an unknown id is no error.
Status delete_song(sqlite::Connection& db, std::int64_t id);

}  // namespace vl::lyrics
