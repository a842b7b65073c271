#include "media/media.h"

#include "core/text.h"

namespace fs = std::filesystem;

namespace vl::media {
namespace {

std::string lossy_text(const fs::path& p) { return text::chars_to_string(text::to_chars(p.native())); }

}  // namespace

bool is_bare_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

fs::path media_folder_join(const fs::path& folder, std::string_view name) { return folder / fs::path(name); }

std::optional<std::string> media_file_path(const std::optional<std::string>& stored, const fs::path& folder) {
  if (!stored || !is_bare_file_name(*stored)) return std::nullopt;
  return lossy_text(media_folder_join(folder, *stored));
}

Result<Media> media_from_row(const sqlite::Statement& row, const fs::path& folder) {
  Media m;
  m.id = VL_TRY(row.read_int(0));
  m.kind = VL_TRY(row.read_text(1));
  m.name = VL_TRY(row.read_text(2));
  m.bytes = VL_TRY(row.read_int(3));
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

OJson serialize_media(const Media& m) {
  OJson o = OJson::object();
  o.emplace("id", m.id);
  o.emplace("kind", m.kind);
  o.emplace("name", m.name);
  o.emplace("bytes", m.bytes);
  o.emplace("path", m.path);
  o.emplace("thumb", m.thumb ? OJson(*m.thumb) : OJson(nullptr));
  o.emplace("last_used", m.last_used ? OJson(*m.last_used) : OJson(nullptr));
  return o;
}

}  // namespace vl::media
