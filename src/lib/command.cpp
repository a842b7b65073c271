#include "lib/command.h"

#include <stdexcept>

namespace vl {

const Json* CommandCall::find(const std::string& key) const {
  if (!inv_.args.is_object()) return nullptr;
  auto it = inv_.args.find(key);
  return it == inv_.args.end() ? nullptr : &*it;
}

std::string CommandCall::arg_error(const std::string& key, const std::string& reason) const {
  return "invalid args `" + key + "` for command `" + inv_.name + "`: " + reason;
}

const std::vector<CommandSpec>& command_table() {
  static const std::vector<CommandSpec> table = {
      {"get_app_version", Pool::Inline},     {"read_log", Pool::Worker},
      {"log_frontend_error", Pool::Worker},  {"open_log_folder", Pool::Worker},
      {"check_for_updates", Pool::Blocking}, {"open_download", Pool::Worker},
      {"search_songs", Pool::Worker},        {"song_languages", Pool::Worker},
      {"preview_slides", Pool::Worker},      {"compose_body", Pool::Worker},
      {"create_song", Pool::Worker},         {"update_song", Pool::Worker},
      {"delete_song", Pool::Worker},         {"get_song", Pool::Worker},
      {"list_media", Pool::Worker},          {"import_media_paths", Pool::Blocking},
      {"save_media_thumb", Pool::Worker},    {"rename_media", Pool::Worker},
      {"media_usage", Pool::Worker},         {"delete_media", Pool::Worker},
      {"touch_media", Pool::Worker},         {"list_themes", Pool::Worker},
      {"create_theme", Pool::Worker},        {"update_theme", Pool::Worker},
      {"delete_theme", Pool::Worker},        {"reset_themes", Pool::Worker},
      {"export_theme", Pool::Blocking},      {"import_theme", Pool::Blocking},
      {"set_event_theme", Pool::Worker},     {"set_item_theme", Pool::Worker},
      {"list_system_fonts", Pool::Blocking}, {"list_monitors", Pool::Worker},
      {"open_screen", Pool::Worker},         {"close_screen", Pool::Worker},
      {"close_all_screens", Pool::Worker},   {"identify_screens", Pool::Worker},
      {"open_stream_window", Pool::Worker},  {"bible_versions", Pool::Worker},
      {"bible_books", Pool::Worker},         {"bible_chapter", Pool::Worker},
      {"bible_passage", Pool::Worker},       {"parse_reference", Pool::Worker},
      {"cross_refs", Pool::Worker},          {"search_bible", Pool::Blocking},
      {"remote_bibles", Pool::Blocking},     {"download_bible", Pool::Blocking},
      {"remove_bible", Pool::Worker},        {"list_events", Pool::Worker},
      {"copy_event", Pool::Worker},          {"create_event", Pool::Worker},
      {"update_event", Pool::Worker},        {"delete_event", Pool::Worker},
      {"list_event_items", Pool::Worker},    {"export_run_sheet_text", Pool::Worker},
      {"save_text_file", Pool::Worker},      {"add_event_item", Pool::Worker},
      {"update_event_item", Pool::Worker},   {"remove_event_item", Pool::Worker},
      {"move_event_item", Pool::Worker},     {"set_event_background", Pool::Worker},
      {"set_item_background", Pool::Worker}, {"set_item_transition", Pool::Worker},
  };
  return table;
}

CommandRegistry::CommandRegistry() {
  for (const auto& spec : command_table()) {
    std::string name(spec.name);
    entries_[name] = Entry{spec.pool, [name](CommandCall&) -> Result<OJson> {
                             return fail("The command " + name + " is not available in this build.");
                           }};
  }
}

void CommandRegistry::set(std::string_view name, CommandFn fn) {
  auto it = entries_.find(name);
  if (it == entries_.end()) throw std::logic_error("unknown command " + std::string(name));
  it->second.fn = std::move(fn);
}

const CommandFn* CommandRegistry::find(std::string_view name, Pool* pool) const {
  auto it = entries_.find(name);
  if (it == entries_.end()) return nullptr;
  if (pool) *pool = it->second.pool;
  return &it->second.fn;
}

}  // namespace vl
