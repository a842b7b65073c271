// FTS5's own unicode61 tokenizer with the song index's word characters, so that
// words are cut and folded exactly as songs_fts cuts and folds them.
#pragma once
#include <sqlite3.h>

#include <string_view>
#include <type_traits>

#include "core/result.h"
#include "core/sqlite.h"

namespace vl::lyrics {

// The FTS5 extension interface of a connection; null when FTS5 is missing.
fts5_api* fts5_api_of(sqlite::Connection& db);

class SongTokenizer {
 public:
  // Folds and separates like the tokenizer of songs_fts.
  static Result<SongTokenizer> for_songs(sqlite::Connection& db);

  SongTokenizer() = default;
  SongTokenizer(SongTokenizer&& o) noexcept;
  SongTokenizer& operator=(SongTokenizer&& o) noexcept;
  SongTokenizer(const SongTokenizer&) = delete;
  ~SongTokenizer();

  // Calls on_token(std::string_view) for every token of text, in order. flags are
  // FTS5_TOKENIZE_DOCUMENT, or FTS5_TOKENIZE_QUERY with FTS5_TOKENIZE_PREFIX.
  template <class Fn>
  void tokenize(std::string_view text, int flags, Fn&& on_token) {
    using F = std::remove_reference_t<Fn>;
    auto call = [](void* ctx, int, const char* token, int size, int, int) {
      (*static_cast<F*>(ctx))(std::string_view(token, static_cast<std::size_t>(size)));
      return SQLITE_OK;
    };
    if (!text.empty())
      api_.xTokenize(tokenizer_, const_cast<void*>(static_cast<const void*>(&on_token)), flags, text.data(),
                     static_cast<int>(text.size()), call);
  }

  explicit operator bool() const { return tokenizer_ != nullptr; }

 private:
  fts5_tokenizer api_{};
  ::Fts5Tokenizer* tokenizer_ = nullptr;
};

}  // namespace vl::lyrics
