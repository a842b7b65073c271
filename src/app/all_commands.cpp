/*
 * Fills one command registry by calling each subsystem's registration function in turn, handing
 * over the endpoints, screen backend and callbacks that some of them need.
 */
#include "app/all_commands.h"

#include "bible/bible_commands.h"
#include "events/bible_book_names.h"
#include "events/event_commands.h"
#include "lib/frame_commands.h"
#include "lyrics/song_commands.h"
#include "media/media_commands.h"
#include "themes/theme_commands.h"
#include "themes/theme_media.h"
#include "windows/screen_commands.h"

namespace vl {
namespace {

// An empty endpoint leaves the config's own default in place: with just ca_file named, both
// prefixes stay as BibleDownloadConfig sets them.
bible::BibleDownloadConfig bible_downloads(const BibleCatalogueEndpoints& named) {
  bible::BibleDownloadConfig config;
  if (!named.api_prefix.empty()) config.site.api_prefix = named.api_prefix;
  if (!named.download_prefix.empty()) config.site.download_prefix = named.download_prefix;
  if (!named.ca_file.empty()) config.site.ca_file = named.ca_file;
  return config;
}

}  // namespace

// A new subsystem adds its one registration call here.
void register_all_commands(CommandRegistry& registry, DesktopServices desktop, const Endpoints& endpoints) {
  register_frame_commands(registry, endpoints.update);
  lyrics::register_song_commands(registry);
  themes::register_theme_commands(registry);
  // The themes function is passed in here, as is the book list reader below, so this call is where
  // the two subsystems are joined.
  media::register_media_commands(registry, themes::count_themes_using_media);
  events::register_event_commands(registry, events::read_bible_book_list);
  windows::register_screen_commands(registry, desktop.screens);
  bible::register_bible_commands(registry, bible_downloads(endpoints.bible));
}

}  // namespace vl
