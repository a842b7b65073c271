#include "lyrics/songs_fts_stats.h"

#include <sqlite3.h>

#include <optional>

#include "lyrics/song_tokenizer.h"

namespace vl::lyrics {
namespace {

// SQLite's variable-length integer, as FTS5 stores its sizes: big-endian groups
// of seven bits, a set top bit meaning another byte follows; the ninth byte
// gives all eight bits.
bool read_varint(const unsigned char*& p, const unsigned char* end, std::uint64_t& out) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) {
    if (p == end) return false;
    unsigned char b = *p++;
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) {
      out = v;
      return true;
    }
  }
  if (p == end) return false;
  out = (v << 8) | *p++;
  return true;
}

std::optional<FtsSizes> decode_sizes(const std::vector<unsigned char>& blob) {
  const unsigned char* p = blob.data();
  const unsigned char* end = p + blob.size();
  std::uint64_t title = 0, lyrics = 0;
  if (!read_varint(p, end, title) || !read_varint(p, end, lyrics)) return std::nullopt;
  return FtsSizes{static_cast<std::uint32_t>(title), static_cast<std::uint32_t>(lyrics)};
}

Result<FtsSizes> sizes_or_fail(const std::vector<unsigned char>& blob) {
  auto sizes = decode_sizes(blob);
  if (!sizes) return fail("songs_fts: damaged size record");
  return *sizes;
}

// vl_phrase_freq(songs_fts): the weighted count of phrase 0 in the current row.
void phrase_freq(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* ctx, int, sqlite3_value**) {
  int count = 0;
  if (int rc = api->xInstCount(fts, &count); rc != SQLITE_OK) return sqlite3_result_error_code(ctx, rc);
  double freq = 0;
  for (int i = 0; i < count; ++i) {
    int phrase = 0, column = 0, offset = 0;
    if (int rc = api->xInst(fts, i, &phrase, &column, &offset); rc != SQLITE_OK)
      return sqlite3_result_error_code(ctx, rc);
    freq += column == 0 ? kTitleWeight : kLyricsWeight;
  }
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(freq));
}

}  // namespace

Status register_phrase_freq(sqlite::Connection& db) {
  fts5_api* api = fts5_api_of(db);
  if (!api) return fail("FTS5 is not available");
  if (api->xCreateFunction(api, "vl_phrase_freq", nullptr, phrase_freq, nullptr) != SQLITE_OK)
    return fail(db.error_message());
  return {};
}

Result<FtsTotals> read_fts_totals(sqlite::Connection& db) {
  // The averages record (row 1 of the data table): the row count, then the
  // token total of each column. A table never written has none.
  auto st = VL_TRY(db.prepare("SELECT block FROM songs_fts_data WHERE id=1"));
  if (!VL_TRY(st.step())) return FtsTotals{};
  auto blob = st.get_blob(0);
  const unsigned char* p = blob.data();
  const unsigned char* end = p + blob.size();
  std::uint64_t rows = 0, title = 0, lyrics = 0;
  if (!read_varint(p, end, rows)) return fail("songs_fts: damaged totals record");
  // Columns a record leaves out count zero, as FTS5 reads it.
  if (read_varint(p, end, title)) (void)read_varint(p, end, lyrics);
  return FtsTotals{static_cast<std::int64_t>(rows), static_cast<std::int64_t>(title), static_cast<std::int64_t>(lyrics)};
}

Result<std::unordered_map<std::int64_t, FtsSizes>> read_all_fts_sizes(sqlite::Connection& db) {
  std::unordered_map<std::int64_t, FtsSizes> out;
  auto st = VL_TRY(db.prepare("SELECT id, sz FROM songs_fts_docsize"));
  while (VL_TRY(st.step())) out.emplace(st.get_int(0), VL_TRY(sizes_or_fail(st.get_blob(1))));
  return out;
}

Result<std::optional<FtsSizes>> read_fts_sizes(sqlite::Connection& db, std::int64_t id) {
  auto st = VL_TRY(db.prepare("SELECT sz FROM songs_fts_docsize WHERE id=?"));
  st.bind(1, id);
  if (!VL_TRY(st.step())) return std::optional<FtsSizes>();
  return std::optional<FtsSizes>(VL_TRY(sizes_or_fail(st.get_blob(0))));
}

Result<std::vector<PhraseHit>> phrase_hits(sqlite::Connection& db, const std::string& expression) {
  auto st = VL_TRY(db.prepare("SELECT rowid, vl_phrase_freq(songs_fts) FROM songs_fts WHERE songs_fts MATCH ?1"));
  st.bind(1, expression);
  std::vector<PhraseHit> out;
  while (VL_TRY(st.step())) out.push_back({st.get_int(0), static_cast<std::uint32_t>(st.get_int(1))});
  return out;
}

}  // namespace vl::lyrics
