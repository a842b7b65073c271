/*
 * Holds the table of command names and the rules for filling it and running its entries. The
 * registry starts with a refusing body under each known name, and add swaps in the real one, so a
 * known command that was never added answers with an error while an unknown name is not found at
 * all. Bodies run through run_command, which turns exceptions into ordinary errors.
 */
#include "lib/command.h"

#include <stdexcept>

#include "core/text.h"
#include "lib/log.h"

namespace vl {

// Null means the key is absent or the arguments are no object. A key holding JSON null still gives
// a pointer, so arg() tests for that itself.
const Json* CommandCall::find(const std::string& key) const {
  if (!inv_.args.is_object()) return nullptr;
  auto it = inv_.args.find(key);
  return it == inv_.args.end() ? nullptr : &*it;
}

std::string CommandCall::arg_error(const std::string& key, const std::string& reason) const {
  return "invalid args `" + key + "` for command `" + inv_.name + "`: " + reason;
}

std::string arguments_too_large(std::string_view name) {
  return "invalid args for command " + text::excerpt(name) + ": more than 4 MB";
}

// The views point at string literals, so they stay valid for the whole run and the placeholder
// bodies can capture them.
const std::vector<std::string_view>& command_names() {
  static const std::vector<std::string_view> names = {
      "get_app_version",   "read_log",           "log_frontend_error",   "open_log_folder",
      "check_for_updates", "open_download",      "search_songs",         "song_languages",
      "preview_slides",    "compose_body",       "create_song",          "update_song",
      "delete_song",       "get_song",           "list_media",           "import_media_paths",
      "save_media_thumb",  "rename_media",       "media_usage",          "delete_media",
      "touch_media",       "list_themes",        "create_theme",         "update_theme",
      "delete_theme",      "reset_themes",       "export_theme",         "import_theme",
      "set_event_theme",   "set_item_theme",     "list_system_fonts",    "list_monitors",
      "open_screen",       "close_screen",       "close_all_screens",    "identify_screens",
      "open_stream_window", "bible_versions",    "bible_books",          "bible_chapter",
      "bible_passage",     "parse_reference",    "cross_refs",           "search_bible",
      "remote_bibles",     "download_bible",     "remove_bible",         "list_events",
      "copy_event",        "create_event",       "update_event",         "delete_event",
      "list_event_items",  "export_run_sheet_text", "save_text_file",    "add_event_item",
      "update_event_item", "remove_event_item",  "move_event_item",      "set_event_background",
      "set_item_background", "set_item_transition", "mark_media_audio",
  };
  return names;
}

CommandRegistry::CommandRegistry() {
  for (std::string_view name : command_names()) {
    // Leaves `added` false, which is how add tells a placeholder from a real command.
    slots_[std::string(name)].entry = Entry{Pool::Worker, [name](CommandCall&) -> Result<OJson> {
                                              return fail("The command " + std::string(name) +
                                                          " is not available in this build.");
                                            }};
  }
}

// Both checks come before the assignment, so a throw leaves the slot unchanged.
void CommandRegistry::add(Command command) {
  auto it = slots_.find(command.name);
  if (it == slots_.end()) throw std::logic_error("unknown command " + std::string(command.name));
  if (it->second.added) throw std::logic_error("command " + std::string(command.name) + " added twice");
  it->second = Slot{Entry{command.pool, std::move(command.body)}, true};
}

const CommandRegistry::Entry* CommandRegistry::find(std::string_view name) const {
  auto it = slots_.find(name);
  return it == slots_.end() ? nullptr : &it->second.entry;
}

// Exceptions are caught around the body call alone; their errors then take the same path through
// settle as those the body returns.
Result<OJson> run_command(const CommandFn& body, CommandCall& call) {
  Result<OJson> r = fail("");
  try {
    r = body(call);
  } catch (const std::exception& e) {
    r = logged(fail("command " + call.name() + " failed: " + e.what()));
  } catch (...) {
    r = logged(fail("command " + call.name() + " failed"));
  }
  if (!r) return fail(settle(std::move(r).error()));
  return r;
}

}  // namespace vl
