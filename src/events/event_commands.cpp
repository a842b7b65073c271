/*
 * Answers the commands that list, create, rename, delete and copy events, and registers them
 * together with the other run-sheet command groups. Each handler reads its arguments, then locks
 * the events store and holds the lock until it returns, so a change count or row id read after a
 * statement belongs to that statement. Names pass through clean_event_name before they are
 * written. Templates are rows of the same events table, told apart by the template column, which
 * copy_rows sets.
 */
#include "events/event_commands.h"

#include "core/text.h"
#include "events/background.h"
#include "events/row_columns.h"

namespace vl::events {

void register_event_commands(CommandRegistry& registry, BookListReader books) {
  add_event_row_commands(registry);
  add_item_commands(registry);
  add_background_commands(registry);
  add_item_list_commands(registry, books);
  // The last use of books, so it can be moved; the line above needs its own copy first.
  add_export_commands(registry, std::move(books));
}

Result<std::string> clean_event_name(std::string_view name) {
  std::string cleaned = text::nfc(text::trim_view(name));
  if (cleaned.empty()) return fail("Give the event a name.");
  return cleaned;
}

namespace {

// The argument record of create_event and update_event.
struct EventInput {
  std::string name;
};

Result<EventInput> event_input(CommandCall& call) {
  // Taken as raw JSON first, so that a missing or mistyped name is reported under the argument and
  // command it belongs to.
  auto v = VL_TRY(call.arg<Json>("event"));
  auto name = required_field<std::string>(v, "name");
  if (!name) return fail("invalid args `event` for command `" + call.name() + "`: " + name.error().message);
  return EventInput{*name};
}

Result<OJson> summary(const sqlite::Statement& row) {
  OJson o = OJson::object();
  // Columns 0 to 3 are read by position and must stay first in the SELECT of list_rows, where the
  // item count has no alias. The later ones are read by name.
  o["id"] = VL_TRY(row.read_int(0));
  o["name"] = VL_TRY(row.read_text(1));
  auto date = VL_TRY(row.read_opt_text(2));
  o["date"] = json_or_null(date);
  o["items"] = VL_TRY(row.read_int(3));
  o["bg"] = bg_json(VL_TRY(bg_from_row(row)));
  auto theme = VL_TRY(opt_int_column(row, "theme_id"));
  o["theme_id"] = json_or_null(theme);
  o["template"] = VL_TRY(int_column(row, "template")) != 0;
  return o;
}

Result<OJson> list_rows(sqlite::Connection& db, bool templates) {
  // Events without a date compare as '' and so come last in the descending order; on equal dates
  // the higher id comes first.
  auto st = VL_TRY(db.prepare(
      "SELECT e.id, e.name, e.date, (SELECT count(*) FROM event_items i WHERE i.event_id = e.id), "
      "e.bg_mode, e.bg_color, e.bg_media, e.bg_dim, e.bg_text, e.bg_fit, e.theme_id, e.template "
      "FROM events e WHERE e.template = ?1 ORDER BY COALESCE(e.date, '') DESC, e.id DESC"));
  st.bind(1, templates ? 1 : 0);
  OJson out = OJson::array();
  while (VL_TRY(st.step())) out.push_back(VL_TRY(summary(st)));
  return out;
}

Result<OJson> list(CommandCall& call) {
  auto templates = VL_TRY(call.arg<std::optional<bool>>("templates")).value_or(false);
  auto db = VL_TRY(call.dbs().events_db.lock());
  return logged(list_rows(*db, templates));
}

Result<OJson> create(CommandCall& call) {
  auto input = VL_TRY(event_input(call));
  auto db = VL_TRY(call.dbs().events_db.lock());
  auto name = VL_TRY(clean_event_name(input.name));
  // 'localtime' matters: date('now') alone is the UTC day, which can differ from the operator's
  // around midnight.
  auto st = VL_TRY(db->prepare("INSERT INTO events (name, date) VALUES (?1, date('now', 'localtime'))"));
  st.bind(1, name);
  VL_CHECK(st.run());
  return OJson(db->last_insert_rowid());
}

Result<OJson> rename(CommandCall& call) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto input = VL_TRY(event_input(call));
  auto db = VL_TRY(call.dbs().events_db.lock());
  auto name = VL_TRY(clean_event_name(input.name));
  auto st = VL_TRY(db->prepare("UPDATE events SET name=?1 WHERE id=?2"));
  st.bind_all(name, id);
  VL_CHECK(st.run());
  if (db->changes() == 0) return fail("Event not found");
  return OJson(nullptr);
}

// The event's items go with it through ON DELETE CASCADE, which works only while foreign keys are
// on for the connection; migrate_events_db switches them on. An id that matches no row is not an
// error.
Result<OJson> remove(CommandCall& call) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto db = VL_TRY(call.dbs().events_db.lock());
  auto st = VL_TRY(logged(db->prepare("DELETE FROM events WHERE id=?")));
  st.bind(1, id);
  VL_CHECK(logged(st.run()));
  return OJson(nullptr);
}

// Serves as both the INSERT and the SELECT list, so the values line up. id and event_id are left
// out because the copy gets new ones. A column added to event_items must be added here too, or
// copies take its default.
constexpr const char* kItemCopyColumns =
    "position, kind, title, song_id, lang, translations, book, chapter, verse_start, verse_end, body, timer_mode, "
    "duration_secs, target_time, clock_format, show_seconds, bg_mode, bg_color, bg_media, bg_dim, bg_text, bg_fit, "
    "transition, theme_id, media_id, autoplay, repeat";

// The event and its items are copied in one transaction, so no copy is left without its items. The
// new row gets today's date and the requested template flag, not those of the source.
Result<std::int64_t> copy_rows(sqlite::Connection& db, std::int64_t source, const std::string& name, bool as_template) {
  auto tx = VL_TRY(sqlite::Transaction::begin(db));
  auto ev = VL_TRY(db.prepare(
      "INSERT INTO events (name, date, bg_mode, bg_color, bg_media, bg_dim, bg_text, bg_fit, theme_id, template) "
      "SELECT ?1, date('now', 'localtime'), bg_mode, bg_color, bg_media, bg_dim, bg_text, bg_fit, theme_id, ?2 "
      "FROM events WHERE id=?3"));
  ev.bind_all(name, as_template ? 1 : 0, source);
  VL_CHECK(ev.run());
  if (db.changes() == 0) return fail("Event not found");
  // Must be read before the items are inserted, since each of those inserts changes the last row
  // id.
  std::int64_t id = db.last_insert_rowid();
  auto items = VL_TRY(db.prepare(std::string("INSERT INTO event_items (event_id, ") + kItemCopyColumns +
                                 ") SELECT ?1, " + kItemCopyColumns + " FROM event_items WHERE event_id=?2"));
  items.bind_all(id, source);
  VL_CHECK(items.run());
  VL_CHECK(tx.commit());
  return id;
}

Result<OJson> copy(CommandCall& call) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto name = VL_TRY(call.arg<std::string>("name"));
  auto as_template = VL_TRY(call.arg<bool>("as_template"));
  auto db = VL_TRY(call.dbs().events_db.lock());
  auto cleaned = VL_TRY(clean_event_name(name));
  return OJson(VL_TRY(copy_rows(*db, id, cleaned, as_template)));
}

}  // namespace

void add_event_row_commands(CommandRegistry& registry) {
  registry.add({"list_events", Pool::Worker, list});
  registry.add({"create_event", Pool::Worker, create});
  registry.add({"update_event", Pool::Worker, rename});
  registry.add({"delete_event", Pool::Worker, remove});
  registry.add({"copy_event", Pool::Worker, copy});
}

}  // namespace vl::events
