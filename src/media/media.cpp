/*
 * Turns rows of the media table into Media records and those into JSON, either as objects or
 * straight as text. media_from_row does the column reading for get_media, read_media_rows and
 * media_rows_json_text alike. Stored file names become full paths in media_file_path, which
 * refuses a name that is not bare. serialize_media and media_rows_json_text have to keep the same
 * keys in the same order.
 */
#include "media/media.h"

#include "core/json_text.h"
#include "core/text.h"

namespace fs = std::filesystem;

namespace vl::media {

bool is_bare_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The length 3 is given because the set ends in a NUL, at which a plain C string would stop.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

fs::path media_folder_join(const fs::path& folder, std::string_view name) { return folder / fs::path(name); }

std::optional<std::string> media_file_path(const std::optional<std::string>& stored, const fs::path& folder) {
  if (!stored || !is_bare_file_name(*stored)) return std::nullopt;
  // As media_folder_join joins a bare name, without parsing the path again for every row.
  std::string joined = folder.native();
  // The separator is added only when needed: /m and /m/ both give /m/a.jpg, and an empty folder
  // leaves the bare name.
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += *stored;
  if (text::is_utf8(joined)) return joined;
  return text::chars_to_string(text::to_chars(joined));
}

Result<Media> media_from_row(const sqlite::Statement& row, const fs::path& folder) {
  Media m;
  m.id = VL_TRY(row.read_int(0));
  m.kind = VL_TRY(row.read_text(1));
  m.name = VL_TRY(row.read_text(2));
  m.bytes = VL_TRY(row.read_int(3));
  // Column numbers follow the order of kMediaColumns. A refused name gives an empty path here but
  // an absent thumb below; the row itself still reads.
  m.path = media_file_path(VL_TRY(row.read_opt_text(4)), folder).value_or("");
  m.thumb = media_file_path(VL_TRY(row.read_opt_text(5)), folder);
  m.last_used = VL_TRY(row.read_opt_text(6));
  return m;
}

Result<Media> get_media(sqlite::Connection& db, const fs::path& folder, std::int64_t id) {
  auto st = VL_TRY(db.prepare("SELECT " + std::string(kMediaColumns) + " FROM media WHERE id=?"));
  st.bind(1, id);
  if (!VL_TRY(st.step())) return fail(sqlite::kNoRows);
  return media_from_row(st, folder);
}

Result<std::vector<Media>> read_media_rows(sqlite::Statement& st, const fs::path& folder) {
  std::vector<Media> out;
  while (VL_TRY(st.step())) out.push_back(VL_TRY(media_from_row(st, folder)));
  return out;
}

OJson serialize_media(Media m) {
  OJson o = OJson::object();
  o.emplace("id", m.id);
  o.emplace("kind", std::move(m.kind));
  o.emplace("name", std::move(m.name));
  o.emplace("bytes", m.bytes);
  o.emplace("path", std::move(m.path));
  o.emplace("thumb", m.thumb ? OJson(std::move(*m.thumb)) : OJson(nullptr));
  o.emplace("last_used", m.last_used ? OJson(std::move(*m.last_used)) : OJson(nullptr));
  return o;
}

namespace {

// Starts with a comma, so a field must already stand before it. The key is written as it is and
// must need no escaping.
void append_text(std::string& out, std::string_view key, std::string_view value) {
  out += ",\"";
  out += key;
  out += "\":";
  append_json_string(out, value);
}

void append_optional(std::string& out, std::string_view key, const std::optional<std::string>& value) {
  if (value) return append_text(out, key, *value);
  out += ",\"";
  out += key;
  out += "\":null";
}

}  // namespace

Result<std::string> media_rows_json_text(sqlite::Statement& st, const fs::path& folder, std::size_t expected_rows) {
  std::string out;
  // A row holds the folder twice (file and thumbnail) beside about 150 bytes of its own.
  out.reserve(expected_rows * (2 * folder.native().size() + 192) + 2);
  out += '[';
  while (VL_TRY(st.step())) {
    const Media m = VL_TRY(media_from_row(st, folder));
    // A text longer than the opening bracket already holds a record, so commas stand only between
    // records.
    if (out.size() > 1) out += ',';
    out += "{\"id\":";
    out += std::to_string(m.id);
    append_text(out, "kind", m.kind);
    append_text(out, "name", m.name);
    out += ",\"bytes\":";
    out += std::to_string(m.bytes);
    append_text(out, "path", m.path);
    append_optional(out, "thumb", m.thumb);
    append_optional(out, "last_used", m.last_used);
    out += '}';
  }
  out += ']';
  return out;
}

}  // namespace vl::media
