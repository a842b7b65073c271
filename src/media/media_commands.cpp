/*
 * Answers the page's commands on the media library, from listing and importing to deleting. A
 * handler reads its arguments, then locks the events store and keeps the guard in db until it
 * returns, so its checks and writes see one state. Imports differ: they take the lock path by
 * path, after the copy. Errors leave a handler early through VL_TRY and VL_CHECK.
 * register_media_commands binds the handlers to their names and pools.
 */
#include "media/media_commands.h"

#include <charconv>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/json_text.h"
#include "lib/durable_file.h"
#include "lib/log.h"
#include "media/media.h"
#include "media/media_delete.h"
#include "media/media_import.h"

namespace vl::media {
namespace {

// Largest thumbnail that is_thumbnail accepts, in bytes: 600 * 1024.
constexpr std::size_t kMaxThumbBytes = 614'400;

// Every media command holds the events store for all its work.
Result<Guarded<sqlite::Connection>::Guard> lock_events(CommandCall& call) { return call.dbs().events_db.lock(); }

Result<std::int64_t> count(sqlite::Connection& db, const char* sql, std::int64_t id) {
  auto st = VL_TRY(db.prepare(sql));
  st.bind(1, id);
  // A plain count(*) gives one row even for zero matches, so no match arrives as 0 and not as this
  // error.
  if (!VL_TRY(st.step())) return fail(sqlite::kNoRows);
  return st.read_int(0);
}

Result<OJson> list(CommandCall& call) {
  // Declared before the statement, so the statement is destroyed while the lock is still held.
  auto db = VL_TRY(lock_events(call));
  auto st = VL_TRY(logged(db->prepare(
      "SELECT " + std::string(kMediaColumns) + " FROM media ORDER BY last_used IS NULL, last_used DESC, id DESC")));
  // Used only to size the text in advance; under the same lock it matches the number of rows
  // listed.
  const auto rows = VL_TRY(logged(db->query_int("SELECT count(*) FROM media")));
  return json_text_value(
      VL_TRY(logged(media_rows_json_text(st, call.dbs().media_dir, static_cast<std::size_t>(rows)))));
}

// One path's outcome. Whatever goes wrong stays with that path: the copy runs
// without the lock, which is taken only for the finish.
Result<Media> import_one(Dbs& dbs, const std::string& path) {
  // Standard exceptions end here as this path's error, so one bad file does not keep import_paths
  // from going on to the next.
  try {
    auto prepared = VL_TRY(prepare_media_import(dbs.media_dir, path, *dbs.files));
    auto db = dbs.events_db.lock();
    // Answered in the outcome only; the mark would log it.
    if (!db) return fail(std::string(kPoisonedLock));
    return finish_media_import(**db, dbs.media_dir, std::move(prepared), *dbs.files);
  } catch (const std::exception& e) {
    return fail(settle(Error{fmt::format("Could not import \"{}\": {}", import_message_name(path), e.what()), true}));
  }
}

Result<OJson> import_paths(CommandCall& call) {
  // A bad argument fails the whole call. After that each path adds one outcome, in the order
  // given, even when its import failed.
  auto paths = VL_TRY(call.arg<std::vector<std::string>>("paths"));
  OJson out = OJson::array();
  for (const auto& path : paths) out.push_back(import_outcome_json(import_one(call.dbs(), path)));
  return out;
}

// The lower size limit comes first because it guards the three index reads. FF D8 FF is how a JPEG
// begins.
bool is_thumbnail(const std::vector<unsigned char>& body) {
  return body.size() >= 3 && body.size() <= kMaxThumbBytes && body[0] == 0xFF && body[1] == 0xD8 && body[2] == 0xFF;
}

// SQLite's and the file system's errors are answered unlogged: the page then
// takes the file out of the library again.
Result<OJson> save_thumb(CommandCall& call) {
  const Invocation& inv = call.invocation();
  if (!inv.body) return fail("No thumbnail data was received.");
  auto header = inv.headers.find("x-id");
  auto id = header == inv.headers.end() ? std::nullopt : parse_media_id_header(header->second);
  if (!id) return fail("Missing id");
  auto db = VL_TRY(lock_events(call));
  if (!is_thumbnail(*inv.body)) return fail("Invalid thumbnail.");
  // A thumbnail that comes after its file was deleted is not kept.
  if (VL_TRY(count(*db, "SELECT count(*) FROM media WHERE id=?", *id)) == 0) return fail("Not found");
  // The name depends on the id alone, so a later thumbnail for the same media row goes to the same
  // path.
  const std::string file = fmt::format("{}-thumb.jpg", *id);
  const auto& body = *inv.body;
  VL_CHECK(write_file_durably(media_folder_join(call.dbs().media_dir, file),
                              std::string_view(reinterpret_cast<const char*>(body.data()), body.size()),
                              *call.dbs().files));
  // The row is pointed at the file only after the write has succeeded, so a failed write leaves
  // the thumb column as it was.
  auto st = VL_TRY(db->prepare("UPDATE media SET thumb=?1 WHERE id=?2"));
  st.bind_all(file, *id);
  VL_CHECK(st.run());
  return OJson(nullptr);
}

Result<OJson> rename(CommandCall& call) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto name = VL_TRY(call.arg<std::string>("name"));
  auto db = VL_TRY(lock_events(call));
  VL_CHECK(set_media_name(*db, id, name));
  return OJson(nullptr);
}

Result<OJson> usage(CommandCall& call, const ThemeUsageCount& themes_using) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto db = VL_TRY(lock_events(call));
  auto events = VL_TRY(logged(count(*db, "SELECT count(*) FROM events WHERE bg_media=?", id)));
  // ?1 stands twice but is bound once, and an item that uses the file in both columns counts as
  // one.
  auto items = VL_TRY(logged(count(*db, "SELECT count(*) FROM event_items WHERE bg_media=?1 OR media_id=?1", id)));
  auto themes = VL_TRY(logged(themes_using(*db, id)));
  OJson out = OJson::object();
  out.emplace("events", events);
  out.emplace("items", items);
  out.emplace("themes", themes);
  return out;
}

Result<OJson> remove(CommandCall& call) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto db = VL_TRY(lock_events(call));
  VL_CHECK(logged(delete_media_row(*db, call.dbs().media_dir, id, *call.dbs().files)));
  return OJson(nullptr);
}

// The page found no picture in a file the content test took for a video (an
// MP4 of sound only): the library keeps it as audio from then on.
Result<OJson> mark_audio(CommandCall& call) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto db = VL_TRY(lock_events(call));
  auto kind = VL_TRY(logged(db->prepare("SELECT kind FROM media WHERE id=?")));
  kind.bind(1, id);
  if (!VL_TRY(logged(kind.step()))) return fail("Not found");
  // A second call for the same file is refused too, since its kind is audio by then.
  if (VL_TRY(logged(kind.read_text(0))) != "video") return fail("Only a video can be kept as audio.");
  auto st = VL_TRY(logged(db->prepare("UPDATE media SET kind='audio', thumb=NULL WHERE id=?")));
  st.bind(1, id);
  VL_CHECK(logged(st.run()));
  return OJson(nullptr);
}

Result<OJson> touch(CommandCall& call) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto db = VL_TRY(lock_events(call));
  // Fixed-width fields down to the millisecond make the text sort by time, which the order of list
  // relies on. An unknown id changes no row and is no error.
  auto st = VL_TRY(logged(db->prepare("UPDATE media SET last_used = strftime('%Y-%m-%d %H:%M:%f', 'now') WHERE id=?")));
  st.bind(1, id);
  VL_CHECK(logged(st.run()));
  return OJson(nullptr);
}

}  // namespace

std::optional<std::int64_t> parse_media_id_header(std::string_view text) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  // from_chars takes no plus sign, so a sign is cut off here and a minus put back below: "+42"
  // gives 42, "-7" gives -7, and "--7" fails the digit test.
  if (!digits.empty() && (digits.front() == '+' || negative)) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const std::string number = (negative ? "-" : "") + std::string(digits);
  std::int64_t id = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), id);
  // Catches numbers beyond 64 bits: 9223372036854775808 is refused, while -9223372036854775808
  // still fits.
  if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return id;
}

void register_media_commands(CommandRegistry& registry, ThemeUsageCount themes_using) {
  registry.add({"list_media", Pool::Worker, list});
  registry.add({"import_media_paths", Pool::Blocking, import_paths});
  registry.add({"save_media_thumb", Pool::Worker, save_thumb});
  registry.add({"rename_media", Pool::Worker, rename});
  // The callback moves into the command's own closure, because the handler can run after this
  // function's parameter is gone.
  registry.add({"media_usage", Pool::Worker,
                [themes_using = std::move(themes_using)](CommandCall& call) { return usage(call, themes_using); }});
  registry.add({"delete_media", Pool::Worker, remove});
  registry.add({"touch_media", Pool::Worker, touch});
  registry.add({"mark_media_audio", Pool::Worker, mark_audio});
}

}  // namespace vl::media
