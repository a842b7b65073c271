// The song library held in memory for searching, so that a search ranks the
// songs itself instead of having SQLite score and sort every match. It holds
// each song's title, language and token count, and for every word of songs_fts
// the songs it occurs in with its weighted count; words are cut by FTS5's own
// tokenizer and the counts are checked against what songs_fts stores, and
// scores follow FTS5's bm25 operation for operation. So a search answers what
// the statement over songs_fts answers: the same songs in the same order.
#pragma once
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/result.h"
#include "core/sqlite.h"
#include "lyrics/posting_list.h"
#include "lyrics/song_search.h"
#include "lyrics/song_tokenizer.h"
#include "lyrics/songs_fts_stats.h"
#include "lyrics/term_table.h"

namespace vl::lyrics {

class SongIndex {
 public:
  SongIndex() = default;
  SongIndex(const SongIndex&) = delete;
  SongIndex& operator=(const SongIndex&) = delete;

  // Brings the index in step with the library: built on first use, then
  // refreshed for the songs written since (every write on the connection is
  // seen), and built again when another connection or a schema change touched
  // the file. false: the index cannot stand in for songs_fts (a full-text
  // table defined otherwise, or one whose contents disagree with the songs);
  // the caller then runs the statement itself.
  Result<bool> sync(sqlite::Connection& db);

  // Hands the ranked hits for words as query_words gives them (the last a
  // prefix) to sink, best first, once all are ranked; false, with nothing
  // handed, when `stop` was requested on the way. lang "" means every language.
  Result<bool> search(sqlite::Connection& db, const std::vector<std::string>& words, std::string_view lang,
                      std::size_t limit, const std::stop_token& stop, const SongHitSink& sink);
  // Songs by title (bytes, then id), as the empty query lists them.
  void list(std::string_view lang, std::size_t limit, const SongHitSink& sink) const;

  // A matching song while the answer is ranked.
  struct Ranked {
    double score;
    std::int64_t id;
    std::uint32_t slot;
  };

 private:
  struct Song {
    std::int64_t id = 0;
    std::string title;
    std::uint32_t lang = 0;
    FtsSizes sizes;
    bool alive = false;
  };
  // Songs matching one phrase: ascending slots, each with its weighted count.
  struct Matches {
    std::vector<std::uint32_t> slots;
    std::vector<std::uint32_t> freqs;
  };

  enum class State { Empty, Ready, Unusable };

  Result<bool> bring_in_step(sqlite::Connection& db);
  Result<bool> build(sqlite::Connection& db);
  Result<bool> refresh(sqlite::Connection& db);
  Result<std::pair<std::int64_t, std::int64_t>> versions(sqlite::Connection& db);
  void clear();
  // Adds a song in a new slot; false when its token counts differ from songs_fts's.
  bool add(std::int64_t id, std::string title, std::string_view lang, std::string_view lyrics, FtsSizes sizes);
  void remove(std::int64_t id);
  void purge_dead();
  std::uint32_t term_id(std::string_view term);
  std::uint32_t lang_id(std::string_view lang);
  bool title_before(std::uint32_t a, std::uint32_t b) const;

  // Each fills `out`, which arrives empty.
  void term_matches(std::string_view token, Matches& out) const;
  void prefix_matches(std::string_view prefix, Matches& out);
  Status fts_matches(sqlite::Connection& db, const std::string& word, bool prefix, Matches& out) const;

  static void on_update(void* self, int op, const char* database, const char* table, sqlite3_int64 rowid);

  State state_ = State::Empty;
  sqlite3* hooked_ = nullptr;
  SongTokenizer tokenizer_;
  std::int64_t data_version_ = -1;
  std::int64_t schema_version_ = -1;
  // Written since the last sync: ids to read again, and whether songs_fts changed.
  std::vector<std::int64_t> dirty_;
  bool fts_touched_ = false;

  std::vector<Song> songs_;  // by slot; a song written again gets a new slot
  std::unordered_map<std::int64_t, std::uint32_t> slot_of_;
  std::size_t dead_ = 0;
  std::vector<std::string> langs_;
  FtsTotals totals_;
  std::vector<std::uint32_t> by_title_;  // live slots in title order

  TermTable terms_;
  std::vector<std::uint32_t> terms_in_order_;  // term ids by their bytes, for prefixes
  // By term id. A count is kTitleWeight per occurrence in the title and
  // kLyricsWeight per one in the lyrics.
  std::vector<PostingList> postings_;
  std::vector<std::uint32_t> scratch_;  // per term, while a song is added
  // Kept from one search to the next so that a search allocates little.
  std::vector<std::uint32_t> counts_;  // per slot, zero between searches
  std::vector<Matches> phrases_;
  std::vector<Ranked> ranked_;
};

// The index of a connection: made on first use, dropped when it closes; null
// when it cannot be tied to the connection. Used under the connection's lock.
SongIndex* song_index(sqlite::Connection& db);

}  // namespace vl::lyrics
