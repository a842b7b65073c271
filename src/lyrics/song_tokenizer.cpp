/*
 * Borrows FTS5's unicode61 tokenizer through its C interface and owns one instance of it. A
 * non-null tokenizer_ marks the object that must call xDelete, so a move leaves null behind in its
 * source.
 */
#include "lyrics/song_tokenizer.h"

#include <string>
#include <utility>

#include "lyrics/fts_query.h"

namespace vl::lyrics {

fts5_api* fts5_api_of(sqlite::Connection& db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.handle(), "SELECT fts5(?1)", -1, &st, nullptr) == SQLITE_OK) {
    // fts5() answers through this pointer: stepping the statement writes the interface into api,
    // which stays null when prepare or step fails.
    sqlite3_bind_pointer(st, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(st);
  }
  sqlite3_finalize(st);
  return api;
}

Result<SongTokenizer> SongTokenizer::for_songs(sqlite::Connection& db) {
  fts5_api* api = fts5_api_of(db);
  if (!api) return fail("FTS5 is not available");
  SongTokenizer out;
  void* context = nullptr;
  if (api->xFindTokenizer(api, "unicode61", &context, &out.api_) != SQLITE_OK)
    return fail("FTS5 has no unicode61 tokenizer");
  const std::string chars(INDIC_TOKEN_CHARS);
  const char* args[] = {"tokenchars", chars.c_str()};
  if (out.api_.xCreate(context, args, 2, &out.tokenizer_) != SQLITE_OK) {
    // Nulled so that the destructor of out passes nothing to xDelete after a failed xCreate.
    out.tokenizer_ = nullptr;
    return fail("FTS5 could not make its unicode61 tokenizer");
  }
  return out;
}

SongTokenizer::SongTokenizer(SongTokenizer&& o) noexcept : api_(o.api_), tokenizer_(std::exchange(o.tokenizer_, nullptr)) {}

SongTokenizer& SongTokenizer::operator=(SongTokenizer&& o) noexcept {
  if (this != &o) {
    // The old tokenizer must go through the api_ it was made with, so it is deleted before api_ is
    // overwritten.
    if (tokenizer_) api_.xDelete(tokenizer_);
    api_ = o.api_;
    tokenizer_ = std::exchange(o.tokenizer_, nullptr);
  }
  return *this;
}

SongTokenizer::~SongTokenizer() {
  if (tokenizer_) api_.xDelete(tokenizer_);
}

}  // namespace vl::lyrics
