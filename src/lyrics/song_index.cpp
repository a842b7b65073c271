// Building the in-memory song index and keeping it in step with the library.
#include "lyrics/song_index.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "lyrics/db_read.h"
#include "lyrics/song_db.h"

namespace vl::lyrics {
namespace {

constexpr auto kTitleCount = static_cast<std::uint32_t>(kTitleWeight);
constexpr auto kLyricsCount = static_cast<std::uint32_t>(kLyricsWeight);

}  // namespace

Result<std::pair<std::int64_t, std::int64_t>> SongIndex::versions(sqlite::Connection& db) {
  // data_version moves when another connection commits; schema_version with
  // any change of the schema.
  auto data = VL_TRY(db.query_int("PRAGMA data_version"));
  // Commits made through db itself do not move data_version; those reach the index through
  // on_update instead.
  auto schema = VL_TRY(db.query_int("PRAGMA schema_version"));
  return std::pair{data, schema};
}

// Runs in the middle of a write, when SQLite forbids changing the connection, so it only takes
// notes for the next sync. Comparing nine characters also catches the tables FTS5 keeps behind
// songs_fts, such as songs_fts_data.
void SongIndex::on_update(void* self, int, const char* database, const char* table, sqlite3_int64 rowid) {
  auto* index = static_cast<SongIndex*>(self);
  if (std::strcmp(database, "main") != 0) return;
  if (std::strcmp(table, "songs") == 0) index->dirty_.push_back(rowid);
  else if (std::strncmp(table, "songs_fts", 9) == 0) index->fts_touched_ = true;
}

// True means the index now matches the library; false means it cannot be used for this search.
Result<bool> SongIndex::sync(sqlite::Connection& db) {
  auto in_step = bring_in_step(db);
  // A read that failed half way leaves nothing to trust: the next search builds anew.
  if (!in_step) {
    clear();
    state_ = State::Empty;
  }
  return in_step;
}

Result<bool> SongIndex::bring_in_step(sqlite::Connection& db) {
  // Inside a transaction the statement sees writes that may still be undone.
  if (!sqlite3_get_autocommit(db.handle())) return false;
  auto [data, schema] = VL_TRY(versions(db));
  if (state_ == State::Empty || data != data_version_ || schema != schema_version_) return build(db);
  // An Unusable index answers false until something changes, so a library that does not qualify is
  // not read in full on every search.
  if (dirty_.empty() && !fts_touched_) return state_ == State::Ready;
  // Many songs written at once are read faster all over again.
  if (state_ == State::Unusable || dirty_.size() > songs_.size() / 4 + 64) return build(db);
  // With 1,000 slots, up to 314 noted writes (1,000 / 4 + 64) are refreshed; 315 lead to a full
  // build.
  return refresh(db);
}

// postings_ and scratch_ are addressed by term id and term ids come from terms_, so all are
// emptied together. state_ and dirty_ are left to the caller.
void SongIndex::clear() {
  songs_.clear();
  slot_of_.clear();
  dead_ = 0;
  langs_.clear();
  totals_ = {};
  by_title_.clear();
  terms_.clear();
  terms_in_order_.clear();
  postings_.clear();
  scratch_.clear();
}

Result<bool> SongIndex::build(sqlite::Connection& db) {
  clear();
  if (hooked_ != db.handle()) {
    sqlite3_update_hook(db.handle(), on_update, this);
    hooked_ = db.handle();
  }
  dirty_.clear();
  fts_touched_ = false;
  // Set ahead so that each return false below leaves Unusable; errors end as Empty through sync.
  state_ = State::Unusable;
  // Read before the songs: a commit by another connection during the build then shows as a changed
  // version at the next sync.
  std::tie(data_version_, schema_version_) = VL_TRY(versions(db));

  // Only the full-text table the migration makes, kept in step by its
  // triggers, is cut, counted and followed like this.
  for (const SchemaObject& object : songs_fts_schema()) {
    auto st = VL_TRY(db.prepare("SELECT sql FROM sqlite_master WHERE name=?"));
    st.bind(1, object.name);
    if (!VL_TRY(st.step()) || st.get_text(0) != object.sql) return false;
  }
  if (!tokenizer_) {
    tokenizer_ = VL_TRY(SongTokenizer::for_songs(db));
    VL_CHECK(register_phrase_freq(db));
  }
  auto sizes = VL_TRY(read_all_fts_sizes(db));
  auto expected = VL_TRY(read_fts_totals(db));
  auto st = VL_TRY(db.prepare(
      "SELECT id, title, lang, COALESCE(search_text, body), typeof(title)='text' AND typeof(lang)='text' FROM songs"));
  bool agrees = true;
  while (agrees && VL_TRY(st.step())) {
    auto found = sizes.find(st.get_int(0));
    agrees = st.get_int(4) == 1 && found != sizes.end() &&
             add(st.get_int(0), st.get_text(1), text_view(st, 2), text_view(st, 3), found->second);
  }
  // The per-song checks cannot see a songs_fts row that has no song; the totals do.
  if (!agrees || totals_ != expected) {
    clear();
    return false;
  }
  for (auto& list : postings_) list.shrink_to_fit();
  // Term and title order hold from here on: refresh merges into them and remove searches by_title_
  // by halving.
  std::sort(terms_in_order_.begin(), terms_in_order_.end(),
            [this](std::uint32_t a, std::uint32_t b) { return terms_.text(a) < terms_.text(b); });
  std::sort(by_title_.begin(), by_title_.end(), [this](std::uint32_t a, std::uint32_t b) { return title_before(a, b); });
  state_ = State::Ready;
  return true;
}

Result<bool> SongIndex::refresh(sqlite::Connection& db) {
  std::sort(dirty_.begin(), dirty_.end());
  // An id noted twice would otherwise be added twice.
  dirty_.erase(std::unique(dirty_.begin(), dirty_.end()), dirty_.end());
  // All removals come before the first add, since remove needs by_title_ sorted and add appends at
  // its end.
  for (auto id : dirty_) remove(id);
  std::size_t sorted_terms = terms_in_order_.size();
  std::size_t sorted_titles = by_title_.size();
  auto st = VL_TRY(db.prepare(
      "SELECT title, lang, COALESCE(search_text, body), typeof(title)='text' AND typeof(lang)='text' "
      "FROM songs WHERE id=?"));
  for (auto id : dirty_) {
    st.reset();
    st.bind(1, id);
    if (!VL_TRY(st.step())) continue;  // deleted
    auto sizes = VL_TRY(read_fts_sizes(db, id));
    if (st.get_int(3) != 1 || !sizes || !add(id, st.get_text(0), text_view(st, 1), text_view(st, 2), *sizes))
      return build(db);
  }
  if (totals_ != VL_TRY(read_fts_totals(db))) return build(db);
  dirty_.clear();
  fts_touched_ = false;

  auto term_order = [this](std::uint32_t a, std::uint32_t b) { return terms_.text(a) < terms_.text(b); };
  auto mid = terms_in_order_.begin() + static_cast<std::ptrdiff_t>(sorted_terms);
  std::sort(mid, terms_in_order_.end(), term_order);
  std::inplace_merge(terms_in_order_.begin(), mid, terms_in_order_.end(), term_order);
  auto title_order = [this](std::uint32_t a, std::uint32_t b) { return title_before(a, b); };
  auto titles_mid = by_title_.begin() + static_cast<std::ptrdiff_t>(sorted_titles);
  std::sort(titles_mid, by_title_.end(), title_order);
  std::inplace_merge(by_title_.begin(), titles_mid, by_title_.end(), title_order);
  purge_dead();
  return true;
}

std::uint32_t SongIndex::term_id(std::string_view term) {
  std::uint32_t id = terms_.insert(term);
  // An id equal to postings_.size() is a term not met before; growing all three here keeps
  // postings_ and scratch_ addressable by term id.
  if (id == postings_.size()) {
    terms_in_order_.push_back(id);
    postings_.emplace_back();
    scratch_.push_back(0);
  }
  return id;
}

std::uint32_t SongIndex::lang_id(std::string_view lang) {
  for (std::size_t i = 0; i < langs_.size(); ++i)
    if (langs_[i] == lang) return static_cast<std::uint32_t>(i);
  langs_.emplace_back(lang);
  return static_cast<std::uint32_t>(langs_.size() - 1);
}

bool SongIndex::title_before(std::uint32_t a, std::uint32_t b) const {
  int c = songs_[a].title.compare(songs_[b].title);
  // The id breaks ties, so equal titles still have one order and remove finds the exact slot.
  return c < 0 || (c == 0 && songs_[a].id < songs_[b].id);
}

bool SongIndex::add(std::int64_t id, std::string title, std::string_view lang, std::string_view lyrics,
                    FtsSizes sizes) {
  // Slots are not reused, so the new one is above all in the postings, as PostingList::append
  // requires.
  auto slot = static_cast<std::uint32_t>(songs_.size());
  std::vector<std::uint32_t> touched;
  FtsSizes counted;
  auto count = [&](std::string_view token, std::uint32_t weight) {
    std::uint32_t term = term_id(token);
    // Zero means the term is new to this song, so both weights must be at least 1. A word once in
    // the title and twice in the lyrics ends at kTitleCount + 2 * kLyricsCount.
    if (scratch_[term] == 0) touched.push_back(term);
    scratch_[term] += weight;
  };
  tokenizer_.tokenize(title, FTS5_TOKENIZE_DOCUMENT, [&](std::string_view token) {
    count(token, kTitleCount);
    ++counted.title;
  });
  tokenizer_.tokenize(lyrics, FTS5_TOKENIZE_DOCUMENT, [&](std::string_view token) {
    count(token, kLyricsCount);
    ++counted.lyrics;
  });
  // songs_fts holds other text for this song than the songs table does.
  bool agrees = counted == sizes;
  for (auto term : touched) {
    if (agrees) postings_[term].append(slot, scratch_[term]);
    // Zeroed even when the counts disagree, since the next song starts from this same array.
    scratch_[term] = 0;
  }
  if (!agrees) return false;
  songs_.push_back(Song{id, std::move(title), lang_id(lang), sizes, true});
  slot_of_[id] = slot;
  totals_.rows += 1;
  totals_.title_tokens += sizes.title;
  totals_.lyric_tokens += sizes.lyrics;
  by_title_.push_back(slot);
  return true;
}

void SongIndex::remove(std::int64_t id) {
  auto found = slot_of_.find(id);
  if (found == slot_of_.end()) return;
  std::uint32_t slot = found->second;
  slot_of_.erase(found);
  // This search reads the song's title, so it has to precede the clearing of the title below.
  auto at = std::lower_bound(by_title_.begin(), by_title_.end(), slot,
                             [this](std::uint32_t a, std::uint32_t b) { return title_before(a, b); });
  if (at != by_title_.end() && *at == slot) by_title_.erase(at);
  Song& song = songs_[slot];
  totals_.rows -= 1;
  totals_.title_tokens -= song.sizes.title;
  totals_.lyric_tokens -= song.sizes.lyrics;
  // The slot stays in songs_ and, for now, in the postings, so readers of postings must skip songs
  // that are not alive.
  song.alive = false;
  song.title = std::string();
  ++dead_;
}

// Slots of songs written again stay in the postings until enough pile up.
void SongIndex::purge_dead() {
  // At 80,000 slots the purge waits for 10,000 dead ones; up to 8,192 slots the floor of 1,024
  // decides.
  if (dead_ < 1024 || dead_ * 8 < songs_.size()) return;
  for (auto& list : postings_) list.keep_if([this](std::uint32_t slot) { return songs_[slot].alive; });
  dead_ = 0;
}

namespace {

std::mutex g_indexes_mutex;
std::unordered_map<sqlite3*, std::unique_ptr<SongIndex>> g_indexes;

void forget_index(void* db) {
  std::lock_guard lock(g_indexes_mutex);
  g_indexes.erase(static_cast<sqlite3*>(db));
}

// SQLite needs a callback here: registering with none would delete the function instead.
void unused_function(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); }

}  // namespace

// The map owns the index; the pointer holds until the connection closes. Null means the function
// could not be registered.
SongIndex* song_index(sqlite::Connection& db) {
  {
    std::lock_guard lock(g_indexes_mutex);
    if (auto found = g_indexes.find(db.handle()); found != g_indexes.end()) return found->second.get();
  }
  // A function of the connection whose clean-up runs when the connection
  // closes takes the index with it.
  if (sqlite3_create_function_v2(db.handle(), "vl_song_index", 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, db.handle(),
                                 unused_function, nullptr, nullptr, forget_index) != SQLITE_OK)
    return nullptr;
  // The mutex is not held while registering, because SQLite calls forget_index when that fails,
  // and forget_index locks it too.
  std::lock_guard lock(g_indexes_mutex);
  auto& index = g_indexes[db.handle()];
  index = std::make_unique<SongIndex>();
  return index.get();
}

}  // namespace vl::lyrics
