/*
 * Builds the list of an event's items for display and turns each one into JSON. load_event_items
 * first reads the event's own background and theme, then walks the rows by position: stored_item
 * copies the columns, the loop works out the effective background and theme, and describe adds the
 * title, subtitle and missing flag. A background carries on from item to item, so the rows must be
 * handled in order; a theme does not carry. Book lists read for Bible titles stay in the
 * BookNameCache that the caller passes in for the whole walk.
 */
#include "events/item_list.h"

#include <fmt/format.h>

#include "events/row_columns.h"
#include "lib/log.h"

namespace vl::events {

// Looks the version up among the lists already read and calls the reader only for a new one. An
// unreadable version and an unknown code both give an empty answer, which bible_reference replaces
// with the book code.
std::optional<std::string> BookNameCache::name(const std::string& version, const std::string& code) {
  auto it = lists_.find(version);
  if (it == lists_.end()) {
    if (!reader_) return std::nullopt;
    auto list = reader_(dbs_, version);
    if (!list) {
      // The title falls back to the book code; a broken file still reaches the log.
      if (list.error().log) settle(std::move(list.error()));
      return std::nullopt;
    }
    // Only a successful read is kept, so several items of one version share a single read, while a
    // failed version is tried again for the next item.
    it = lists_.emplace(version, std::move(*list)).first;
  }
  for (const auto& [book, name] : it->second) {
    if (book == code) return name;
  }
  return std::nullopt;
}

// Minutes are not padded below an hour and the hour part appears only from 3600 on: 65 gives
// "1:05", and 3661 gives "1:01:01", since 3661 / 60 is 61 and 61 % 60 is 1. A negative value is
// shown as "0:00".
std::string format_duration(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  if (seconds < 3600) return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
  return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

namespace {

// One row's value, or nothing when there is no row.
template <class T, class Read>
Result<std::optional<T>> lookup(sqlite::Connection& db, const char* sql, std::int64_t id, Read read) {
  // The SQL must have the id as its single parameter. An error from the statement or from the
  // reader is passed on, so an empty answer can only mean that no row matched.
  auto st = VL_TRY(db.prepare(sql));
  st.bind(1, id);
  if (!VL_TRY(st.step())) return std::optional<T>();
  return std::optional<T>(VL_TRY(read(st)));
}

Result<Bg> event_background(sqlite::Connection& db, std::int64_t event_id) {
  // An empty answer from stored_background turns into the default background; only a failed read
  // is an error.
  return VL_TRY(stored_background(db, BgTable::Events, event_id)).value_or(bg_default());
}

Result<std::optional<std::int64_t>> event_theme(sqlite::Connection& db, std::int64_t event_id) {
  // Two levels of optional: the outer one is empty when the event has no row, the inner one when
  // its theme_id is NULL. Both end up as "no theme".
  auto theme = VL_TRY(lookup<std::optional<std::int64_t>>(db, "SELECT theme_id FROM events WHERE id=?", event_id,
                                                          [](const sqlite::Statement& st) { return st.read_opt_int(0); }));
  return theme.value_or(std::nullopt);
}

// Undoes the comma joining done when an item is stored. For "a,b" the first comma is at 1, so "a"
// is taken and the search goes on from 2, where no comma is left and the rest, "b", ends the list.
// An absent value gives an empty list.
std::vector<std::string> split_versions(const std::optional<std::string>& stored) {
  std::vector<std::string> out;
  if (!stored) return out;
  std::size_t at = 0;
  for (;;) {
    auto comma = stored->find(',', at);
    out.push_back(stored->substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) return out;
    at = comma + 1;
  }
}

std::string joined(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(sep) : "") + parts[i];
  return out;
}

// Names the book from the first version alone, even when several are shown. Chapter 3 with verses
// 16 to 18 reads "3:16–18", verse 16 alone "3:16", and without a first verse only the chapter is
// given.
std::string bible_reference(const ItemView& item, BookNameCache& books) {
  std::string code = item.book.value_or("");
  std::optional<std::string> name;
  if (!item.translations.empty() && item.book) name = books.name(item.translations[0], code);
  std::string book = name.value_or(code);
  auto chapter = item.chapter.value_or(1);
  if (!item.verse_start) return fmt::format("{} {}", book, chapter);
  if (!item.verse_end || *item.verse_end == *item.verse_start) {
    return fmt::format("{} {}:{}", book, chapter, *item.verse_start);
  }
  return fmt::format("{} {}:{}\u2013{}", book, chapter, *item.verse_start, *item.verse_end);
}

// Any mode other than "until" and "down" reads as a stopwatch, an absent one included. A "down"
// timer of 300 seconds gives "Countdown 5:00".
std::string timer_detail(const ItemView& item) {
  const std::string mode = item.timer_mode.value_or("");
  if (mode == "until") return "Countdown to " + item.target_time.value_or("");
  if (mode == "down") return "Countdown " + format_duration(item.duration_secs.value_or(0));
  return "Stopwatch";
}

std::string first_line(const std::optional<std::string>& body) {
  if (!body) return "";
  // Without a line break find gives npos, and substr then takes the whole text.
  return body->substr(0, body->find('\n'));
}

// Title, subtitle and missing flag by kind; the song and file lookups answer
// "gone" only for no row.
Status describe(ItemView& item, sqlite::Connection& events, sqlite::Connection& songs, BookNameCache& books) {
  const std::string& kind = item.kind;
  if (kind == "song") {
    std::optional<std::pair<std::string, std::string>> song;
    if (item.song_id) {
      // Songs live behind their own connection, while media names further down come from the
      // events one.
      song = VL_TRY(lookup<std::pair<std::string, std::string>>(
          songs, "SELECT title, lang FROM songs WHERE id=?", *item.song_id,
          [](const sqlite::Statement& st) -> Result<std::pair<std::string, std::string>> {
            return std::pair(VL_TRY(st.read_text(0)), VL_TRY(st.read_text(1)));
          }));
    }
    if (!song) {
      item.title = "(song was deleted)";
      item.subtitle = "Song";
      item.missing = true;
    } else {
      item.title = song->first;
      // The song's language replaces the one stored with the item, so the view follows later
      // changes to the song.
      item.lang = song->second;
      item.subtitle = "Song \u00b7 " + song->second;
    }
  } else if (kind == "bible") {
    // A custom title is not used for Bible items, nor for songs; it stays available in
    // custom_title.
    item.title = bible_reference(item, books);
    item.subtitle = "Bible \u00b7 " + joined(item.translations, " + ");
  } else if (kind == "clock") {
    item.title = item.custom_title.value_or("Clock");
    item.subtitle = "Clock \u00b7 " + item.clock_format.value_or("24h");
  } else if (kind == "timer") {
    auto detail = timer_detail(item);
    item.title = item.custom_title.value_or(detail);
    item.subtitle = "Timer \u00b7 " + detail;
  } else if (kind == "image" || kind == "video" || kind == "audio") {
    std::optional<std::string> name;
    if (item.media_id) {
      name = VL_TRY(lookup<std::string>(events, "SELECT name FROM media WHERE id=?", *item.media_id,
                                        [](const sqlite::Statement& st) { return st.read_text(0); }));
    }
    std::string word = kind == "image" ? "Image" : kind == "video" ? "Video" : "Audio";
    item.subtitle = word;
    if (name) {
      item.title = item.custom_title.value_or(*name);
    } else {
      // A deleted file's notice takes the place of a custom title too, so the loss shows in the
      // list.
      item.title = "(" + kind + " was deleted)";
      item.missing = true;
    }
  } else {
    // Slides end up here, and so would any kind not named above.
    item.title = item.custom_title ? *item.custom_title : first_line(item.body);
    item.subtitle = "Text slide";
  }
  return ok();
}

// Finds the columns by name, so the query in load_event_items may reorder them but must not drop
// one: a missing name fails the whole list.
Result<ItemView> stored_item(const sqlite::Statement& row) {
  ItemView v;
  v.id = VL_TRY(int_column(row, "id"));
  v.kind = VL_TRY(text_column(row, "kind"));
  v.custom_title = VL_TRY(opt_text_column(row, "title"));
  v.song_id = VL_TRY(opt_int_column(row, "song_id"));
  v.translations = split_versions(VL_TRY(opt_text_column(row, "translations")));
  v.book = VL_TRY(opt_text_column(row, "book"));
  v.chapter = VL_TRY(opt_int_column(row, "chapter"));
  v.verse_start = VL_TRY(opt_int_column(row, "verse_start"));
  v.verse_end = VL_TRY(opt_int_column(row, "verse_end"));
  v.body = VL_TRY(opt_text_column(row, "body"));
  v.lang = VL_TRY(opt_text_column(row, "lang"));
  v.timer_mode = VL_TRY(opt_text_column(row, "timer_mode"));
  v.duration_secs = VL_TRY(opt_int_column(row, "duration_secs"));
  v.target_time = VL_TRY(opt_text_column(row, "target_time"));
  v.clock_format = VL_TRY(opt_text_column(row, "clock_format"));
  v.show_seconds = VL_TRY(opt_int_column(row, "show_seconds")).value_or(0) != 0;
  v.media_id = VL_TRY(opt_int_column(row, "media_id"));
  // NULL means on for autoplay but off for repeat and show_seconds, which matches the defaults in
  // ItemView.
  v.autoplay = VL_TRY(opt_int_column(row, "autoplay")).value_or(1) != 0;
  v.repeat = VL_TRY(opt_int_column(row, "repeat")).value_or(0) != 0;
  v.bg = VL_TRY(bg_from_row(row));
  v.transition = VL_TRY(opt_text_column(row, "transition"));
  v.theme_id = VL_TRY(opt_int_column(row, "theme_id"));
  return v;
}


}  // namespace

Result<std::vector<ItemView>> load_event_items(sqlite::Connection& events, sqlite::Connection& songs,
                                               BookNameCache& books, std::int64_t event_id) {
  Bg event_bg = VL_TRY(event_background(events, event_id));
  auto theme = VL_TRY(event_theme(events, event_id));
  std::optional<EffectiveBg> carried;
  // An empty "from" marks the background as the event's own. If the event inherits too, items have
  // no effective background until one of them sets its own.
  if (event_bg.mode != "inherit") carried = EffectiveBg{event_bg, std::nullopt};

  auto st = VL_TRY(events.prepare(
      "SELECT id, kind, title, song_id, translations, book, chapter, verse_start, verse_end, body, lang, timer_mode, "
      "duration_secs, target_time, clock_format, show_seconds, media_id, autoplay, repeat, bg_mode, bg_color, "
      "bg_media, bg_dim, bg_text, bg_fit, transition, theme_id FROM event_items WHERE event_id=? ORDER BY position"));
  st.bind(1, event_id);
  std::vector<ItemView> out;
  while (VL_TRY(st.step())) {
    ItemView item = VL_TRY(stored_item(st));
    // Updating before the assignment below lets an item show its own background and hand it on. If
    // only the second of four items has one, the first shows the event's and the other three show
    // the second's; nothing returns to the event's background later.
    if (item.bg.mode != "inherit") carried = EffectiveBg{item.bg, item.id};
    item.eff = carried;
    // Each item's theme falls back straight to the event's, never to that of an earlier item.
    item.theme_eff = item.theme_id ? item.theme_id : theme;
    // This may query the events connection while the item statement is still being stepped, which
    // SQLite allows.
    VL_CHECK(describe(item, events, songs, books));
    out.push_back(std::move(item));
  }
  return out;
}

// Absent optional values are written as null, so the keys are the same for every item. "title" is
// the text to display and "custom_title" the stored one.
OJson item_view_json(const ItemView& v) {
  OJson o = OJson::object();
  o["id"] = v.id;
  o["kind"] = v.kind;
  o["title"] = v.title;
  o["subtitle"] = v.subtitle;
  o["missing"] = v.missing;
  o["song_id"] = json_or_null(v.song_id);
  o["translations"] = v.translations;
  o["book"] = json_or_null(v.book);
  o["chapter"] = json_or_null(v.chapter);
  o["verse_start"] = json_or_null(v.verse_start);
  o["verse_end"] = json_or_null(v.verse_end);
  o["body"] = json_or_null(v.body);
  o["custom_title"] = json_or_null(v.custom_title);
  o["lang"] = json_or_null(v.lang);
  o["timer_mode"] = json_or_null(v.timer_mode);
  o["duration_secs"] = json_or_null(v.duration_secs);
  o["target_time"] = json_or_null(v.target_time);
  o["clock_format"] = json_or_null(v.clock_format);
  o["show_seconds"] = v.show_seconds;
  o["media_id"] = json_or_null(v.media_id);
  o["autoplay"] = v.autoplay;
  o["repeat"] = v.repeat;
  o["bg"] = bg_json(v.bg);
  // A null "eff" means that neither the event nor any item so far sets a background; a null "from"
  // inside it means that the event's own is shown.
  if (v.eff) {
    OJson eff = bg_json(v.eff->bg);
    eff["from"] = json_or_null(v.eff->from);
    o["eff"] = std::move(eff);
  } else {
    o["eff"] = nullptr;
  }
  o["transition"] = json_or_null(v.transition);
  o["theme_id"] = json_or_null(v.theme_id);
  o["theme_eff"] = json_or_null(v.theme_eff);
  return o;
}

}  // namespace vl::events
