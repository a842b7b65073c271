// The run sheet as text, and writing a text to the file the operator chose.
#include <charconv>

#include "core/text.h"
#include "events/event_commands.h"
#include "events/run_sheet_text.h"
#include "lib/durable_file.h"

namespace vl::events {
namespace {

// Semitone shifts by song id. Any whole number is taken and brought to the
// same pitch within -5..+6, so no later sum can overflow.
Result<std::map<std::int64_t, int>> read_transposes(CommandCall& call) {
  auto raw = VL_TRY(call.arg<std::optional<Json>>("transposes"));
  std::map<std::int64_t, int> out;
  if (!raw) return out;
  auto bad = [&](const std::string& why) {
    return fail("invalid args `transposes` for command `" + call.name() + "`: " + why);
  };
  if (!raw->is_object()) return bad("expected an object");
  for (const auto& [key, value] : raw->items()) {
    std::int64_t id = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), id);
    if (ec != std::errc() || end != key.data() + key.size()) return bad("not a song id: " + text::excerpt(key));
    auto shift = read_i64(value);
    if (!shift) return bad(text::excerpt(key) + ": " + shift.error().message);
    int r = static_cast<int>(((*shift % 12) + 12) % 12);
    out[id] = r > 6 ? r - 12 : r;
  }
  return out;
}

Result<OJson> export_text(CommandCall& call, const BookListReader& books) {
  auto event_id = VL_TRY(call.arg<std::int64_t>("event_id"));
  TextExportOptions options;
  options.lyrics = VL_TRY(call.arg<bool>("include_lyrics"));
  options.chords = VL_TRY(call.arg<bool>("include_chords"));
  options.transposes = VL_TRY(read_transposes(call));
  auto events = VL_TRY(call.dbs().events_db.lock());
  auto songs = VL_TRY(call.dbs().songs_db.lock());
  BookNameCache cache(call.dbs(), books);
  return OJson(VL_TRY(run_sheet_text(*events, *songs, cache, event_id, options)));
}

bool is_txt_path(const std::filesystem::path& path) {
  if (!path.is_absolute() || !path.has_extension()) return false;
  std::string ext = path.extension().string();
  return text::is_utf8(ext) && text::lower(ext) == ".txt";
}

Result<OJson> save_text(CommandCall& call) {
  auto path = std::filesystem::path(VL_TRY(call.arg<std::string>("path")));
  auto content = VL_TRY(call.arg<std::string>("content"));
  // Only where the operator chose in the save dialog, never a path the page made up.
  if (!is_txt_path(path) || !call.host().chosen_in_save_dialog(path)) {
    return fail("Choose a place to save a .txt file.");
  }
  auto out = VL_TRY(logged(DurableWriter::open(path, *call.dbs().files, TempName::Unique)));
  VL_CHECK(logged(out.write(content)));
  VL_CHECK(logged(out.commit()));
  return OJson(nullptr);
}

}  // namespace

void add_export_commands(CommandRegistry& registry, BookListReader books) {
  registry.add({"export_run_sheet_text", Pool::Worker,
                [books](CommandCall& call) { return export_text(call, books); }});
  registry.add({"save_text_file", Pool::Worker, save_text});
}

}  // namespace vl::events
