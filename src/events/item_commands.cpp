// Adding, changing, removing and moving run-sheet items. Positions of one
// event stay 0, 1, 2, ... without gaps.
#include "events/event_commands.h"
#include "events/item_input.h"

namespace vl::events {
namespace {

template <class T>
void bind_named(sqlite::Statement& st, const char* name, const T& value) {
  // sqlite3_bind_parameter_index answers 0 for a name the SQL does not contain, and 0 is no valid
  // parameter position, so each name must match the statement text exactly, colon included.
  st.bind(sqlite3_bind_parameter_index(st.handle(), name), value);
}

// An absent flag stays absent instead of becoming 0: the list reader takes a missing autoplay as
// on, so a 0 here would turn it off.
std::optional<std::int64_t> as_int(const std::optional<bool>& b) {
  return b ? std::optional<std::int64_t>(*b ? 1 : 0) : std::nullopt;
}

// Gives one comma-separated string in list order, so "a" and "b" become "a,b", which
// split_versions takes apart again when the list is read. An empty list gives an empty string, not
// an absent value.
std::optional<std::string> joined(const std::optional<std::vector<std::string>>& list) {
  if (!list) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < list->size(); ++i) out += (i ? "," : "") + (*list)[i];
  return out;
}

// Shared by the insert and the update, so both statements must name all of these placeholders. The
// row's own keys (:event_id and :position, or :id) are bound by the caller.
void bind_fields(sqlite::Statement& st, const ItemInput& item) {
  bind_named(st, ":kind", item.kind);
  bind_named(st, ":title", item.title);
  bind_named(st, ":song_id", item.song_id);
  bind_named(st, ":translations", joined(item.translations));
  bind_named(st, ":book", item.book);
  bind_named(st, ":chapter", item.chapter);
  bind_named(st, ":verse_start", item.verse_start);
  bind_named(st, ":verse_end", item.verse_end);
  bind_named(st, ":body", item.body);
  bind_named(st, ":lang", item.lang);
  bind_named(st, ":timer_mode", item.timer_mode);
  bind_named(st, ":duration_secs", item.duration_secs);
  bind_named(st, ":target_time", item.target_time);
  bind_named(st, ":clock_format", item.clock_format);
  bind_named(st, ":show_seconds", as_int(item.show_seconds));
  bind_named(st, ":media_id", item.media_id);
  bind_named(st, ":autoplay", as_int(item.autoplay));
  bind_named(st, ":repeat", as_int(item.repeat));
}

Result<std::int64_t> insert_item(sqlite::Connection& db, std::int64_t event_id, const ItemInput& item) {
  // MAX over no rows is NULL and NULL + 1 stays NULL, so COALESCE starts an empty event at 0; with
  // items at 0, 1 and 2 the new one gets 3. An aggregate query yields a row even for an empty
  // event, so the step below needs no test for "no row".
  auto next = VL_TRY(db.prepare("SELECT COALESCE(MAX(position) + 1, 0) FROM event_items WHERE event_id=?"));
  next.bind(1, event_id);
  VL_TRY(next.step());
  std::int64_t position = VL_TRY(next.read_int(0));
  auto st = VL_TRY(db.prepare(
      "INSERT INTO event_items (event_id, position, kind, title, song_id, translations, book, chapter, verse_start, "
      "verse_end, body, lang, timer_mode, duration_secs, target_time, clock_format, show_seconds, media_id, autoplay, "
      "repeat) VALUES (:event_id, :position, :kind, :title, :song_id, :translations, :book, :chapter, :verse_start, "
      ":verse_end, :body, :lang, :timer_mode, :duration_secs, :target_time, :clock_format, :show_seconds, :media_id, "
      ":autoplay, :repeat)"));
  bind_named(st, ":event_id", event_id);
  bind_named(st, ":position", position);
  bind_fields(st, item);
  VL_CHECK(st.run());
  // This reports the connection's latest insert, so no other insert may come between the run above
  // and this read.
  std::int64_t id = db.last_insert_rowid();
  if (item.media_id) {
    // The recency mark is a convenience: the item is added either way.
    if (auto touch = db.prepare("UPDATE media SET last_used = strftime('%Y-%m-%d %H:%M:%f', 'now') WHERE id=?")) {
      touch->bind(1, *item.media_id);
      (void)touch->run();
    }
  }
  return id;
}

// Arguments are read before the lock is taken, so a malformed request fails without waiting for
// the store. The lock is then held from the media check through the insert, which keeps the
// position worked out in insert_item free for this row.
Result<OJson> add(CommandCall& call) {
  auto event_id = VL_TRY(call.arg<std::int64_t>("event_id"));
  auto input = VL_TRY(call.arg<ItemInput>("item"));
  auto db = VL_TRY(call.dbs().events_db.lock());
  auto item = VL_TRY(validate_item(std::move(input)));
  VL_CHECK(check_item_media(*db, item));
  return OJson(VL_TRY(insert_item(*db, event_id, item)));
}

// Replaces all content columns at once: a field left out of the request overwrites the stored
// value as absent, so a caller has to send the whole item. The item's event, position, background,
// transition and theme are not touched.
Result<OJson> update(CommandCall& call) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto input = VL_TRY(call.arg<ItemInput>("item"));
  auto db = VL_TRY(call.dbs().events_db.lock());
  auto item = VL_TRY(validate_item(std::move(input)));
  VL_CHECK(check_item_media(*db, item));
  auto st = VL_TRY(db->prepare(
      "UPDATE event_items SET kind=:kind, title=:title, song_id=:song_id, translations=:translations, book=:book, "
      "chapter=:chapter, verse_start=:verse_start, verse_end=:verse_end, body=:body, lang=:lang, "
      "timer_mode=:timer_mode, duration_secs=:duration_secs, target_time=:target_time, clock_format=:clock_format, "
      "show_seconds=:show_seconds, media_id=:media_id, autoplay=:autoplay, repeat=:repeat WHERE id=:id"));
  bind_fields(st, item);
  bind_named(st, ":id", id);
  VL_CHECK(st.run());
  // SQLite counts the rows the WHERE clause matched, even when the new values equal the old ones,
  // so 0 means that no item has this id.
  if (db->changes() == 0) return fail("Item not found");
  return OJson(nullptr);
}

struct Place {
  std::int64_t event_id = 0, position = 0;
};

// The item's event and position; no row is an empty answer, any other
// failure an error.
Result<std::optional<Place>> place_of(sqlite::Connection& db, std::int64_t id) {
  auto st = VL_TRY(db.prepare("SELECT event_id, position FROM event_items WHERE id=?"));
  st.bind(1, id);
  if (!VL_TRY(st.step())) return std::optional<Place>();
  return std::optional<Place>(Place{VL_TRY(st.read_int(0)), VL_TRY(st.read_int(1))});
}

// Deletes the row and closes the gap in one transaction, so a failure part-way leaves no hole. The
// place has to be read first, since the delete takes it away. Removing position 1 from 0, 1, 2, 3
// turns the old 2 and 3 into 1 and 2.
Status remove_rows(sqlite::Connection& db, std::int64_t id) {
  auto tx = VL_TRY(sqlite::Transaction::begin(db));
  auto place = VL_TRY(place_of(db, id));
  // An id that is already gone counts as success, so removing the same item twice does no harm.
  if (!place) return tx.commit();
  auto del = VL_TRY(db.prepare("DELETE FROM event_items WHERE id=?"));
  del.bind(1, id);
  VL_CHECK(del.run());
  auto shift = VL_TRY(db.prepare("UPDATE event_items SET position = position - 1 WHERE event_id=?1 AND position > ?2"));
  shift.bind_all(place->event_id, place->position);
  VL_CHECK(shift.run());
  return tx.commit();
}

Result<OJson> remove(CommandCall& call) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto db = VL_TRY(call.dbs().events_db.lock());
  VL_CHECK(logged(remove_rows(*db, id)));
  return OJson(nullptr);
}

// Writes one row without looking for a clash, so it belongs inside a transaction that also moves
// the other row.
Status set_position(sqlite::Connection& db, std::int64_t id, std::int64_t position) {
  auto st = VL_TRY(db.prepare("UPDATE event_items SET position=?1 WHERE id=?2"));
  st.bind_all(position, id);
  return st.run();
}

// Swaps the item with its direct neighbour. An unknown id is an error here, unlike in remove_rows.
Status move_rows(sqlite::Connection& db, std::int64_t id, std::int64_t delta) {
  auto tx = VL_TRY(sqlite::Transaction::begin(db));
  auto place = VL_TRY(place_of(db, id));
  if (!place) return fail(sqlite::kNoRows);
  // Only the sign of delta counts: from position 2, a delta of -7 and one of -1 both give 1. A
  // delta of 0 makes the item its own neighbour, and both writes then store the position it
  // already has.
  std::int64_t target = place->position + (delta > 0) - (delta < 0);
  auto st = VL_TRY(db.prepare("SELECT id FROM event_items WHERE event_id=?1 AND position=?2"));
  st.bind_all(place->event_id, target);
  // Nobody sits at the target when the first item moves up (target -1) or the last one moves down;
  // the order stays as it is and the call succeeds.
  if (!VL_TRY(st.step())) return tx.commit();
  std::int64_t neighbour = VL_TRY(st.read_int(0));
  // After this write two rows share the target position until the next one; the transaction keeps
  // that state from being stored alone.
  VL_CHECK(set_position(db, id, target));
  VL_CHECK(set_position(db, neighbour, place->position));
  return tx.commit();
}

Result<OJson> move(CommandCall& call) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto delta = VL_TRY(call.arg<std::int64_t>("delta"));
  auto db = VL_TRY(call.dbs().events_db.lock());
  VL_CHECK(logged(move_rows(*db, id, delta)));
  return OJson(nullptr);
}

}  // namespace

// All four handlers take the events store's lock and may have to wait for it; they are registered
// for the worker pool.
void add_item_commands(CommandRegistry& registry) {
  registry.add({"add_event_item", Pool::Worker, add});
  registry.add({"update_event_item", Pool::Worker, update});
  registry.add({"remove_event_item", Pool::Worker, remove});
  registry.add({"move_event_item", Pool::Worker, move});
}

}  // namespace vl::events
