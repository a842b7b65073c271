/*
 * Connects the theme commands to the store, the theme file and the font list. A handler reads its
 * arguments first, so a bad argument is answered before any lock is taken, then does its work and
 * answers JSON, with null where there is nothing to report. The handlers that change several
 * tables or rows do so in one transaction. register_theme_commands binds each handler to its
 * command name and pool.
 */
#include "themes/theme_commands.h"

#include "themes/system_fonts.h"
#include "themes/theme_export.h"
#include "themes/theme_import.h"
#include "themes/theme_json.h"
#include "themes/theme_refs.h"
#include "themes/theme_store.h"
#include "themes/theme_validate.h"

namespace vl::themes {
namespace {

// Each command holds the events store for its whole body. Only list_themes
// logs SQLite's errors; the others answer them as they are.
Result<Guarded<sqlite::Connection>::Guard> lock_events(CommandCall& call) { return call.dbs().events_db.lock(); }

Result<OJson> list(CommandCall& call) {
  auto db = VL_TRY(lock_events(call));
  auto rows = VL_TRY(logged(load_themes(*db)));
  OJson out = OJson::array();
  for (const auto& row : rows) out.push_back(theme_row_json_value(row));
  return out;
}

Result<OJson> create(CommandCall& call) {
  auto name = VL_TRY(call.arg<std::string>("name"));
  auto theme = VL_TRY(call.arg<Theme>("theme"));
  auto db = VL_TRY(lock_events(call));
  return OJson(VL_TRY(insert_theme(*db, name, std::move(theme))));
}

Result<OJson> update(CommandCall& call) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto name = VL_TRY(call.arg<std::string>("name"));
  auto theme = VL_TRY(call.arg<Theme>("theme"));
  auto db = VL_TRY(lock_events(call));
  // Name and theme are both checked before the statement is prepared, so a rejected value leaves
  // the row as it was. What gets stored is the cleaned name and the normalized theme, not the
  // arguments as sent.
  auto clean_name = VL_TRY(check_theme_name(name));
  auto normalized = VL_TRY(validate_theme(std::move(theme)));
  auto st = VL_TRY(db->prepare("UPDATE themes SET name=?1, json=?2 WHERE id=?3"));
  st.bind_all(clean_name, serialize_theme(normalized), id);
  VL_CHECK(st.run());
  // SQLite counts the rows matched by the WHERE clause, even if the new values equal the old ones.
  // Zero therefore means that no row has this id, and saving an unchanged theme still succeeds.
  if (db->changes() == 0) return fail("Theme not found");
  return OJson(nullptr);
}

Result<OJson> remove(CommandCall& call) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto db = VL_TRY(lock_events(call));
  // With two themes a delete may go ahead; with one it is refused whatever the id. The lock taken
  // above is held through the delete, so the count cannot change in between through this
  // connection.
  if (VL_TRY(db->query_int("SELECT count(*) FROM themes")) < 2) return fail("Keep at least one theme.");
  // tx is declared after db and so destroyed before it: the transaction ends while the store is
  // still locked. Clearing the references and deleting the row become permanent together, at the
  // commit.
  auto tx = VL_TRY(sqlite::Transaction::begin(*db));
  VL_CHECK(clear_theme_refs(*db, id));
  auto st = VL_TRY(db->prepare("DELETE FROM themes WHERE id=?"));
  st.bind(1, id);
  VL_CHECK(st.run());
  VL_CHECK(tx.commit());
  return OJson(nullptr);
}

Result<OJson> reset(CommandCall& call) {
  auto db = VL_TRY(lock_events(call));
  auto tx = VL_TRY(sqlite::Transaction::begin(*db));
  // Without an id the references to all themes are cleared, which has to happen while the old rows
  // are still being replaced in the same transaction. The table must be emptied before seeding, as
  // the built-in themes are meant for an empty one.
  VL_CHECK(clear_theme_refs(*db, std::nullopt));
  VL_CHECK(delete_all_themes(*db));
  VL_CHECK(seed_default_themes(*db));
  VL_CHECK(tx.commit());
  return OJson(nullptr);
}

// Serves both events and event items: table selects which kind of row id refers to. theme_id may
// be null, meaning no theme of its own.
Result<OJson> set_ref(CommandCall& call, ThemeRefTable table) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto theme_id = VL_TRY(call.arg<std::optional<std::int64_t>>("theme_id"));
  auto db = VL_TRY(lock_events(call));
  VL_CHECK(set_theme_ref(*db, table, theme_id, id));
  return OJson(nullptr);
}

Result<OJson> export_file(CommandCall& call) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto path = VL_TRY(call.arg<std::string>("path"));
  // No lock is taken here, because export_theme_file locks the events store itself and only while
  // it reads the rows.
  VL_CHECK(export_theme_file(call.dbs(), id, path));
  return OJson(nullptr);
}

Result<OJson> import_file(CommandCall& call) {
  auto path = VL_TRY(call.arg<std::string>("path"));
  return OJson(VL_TRY(import_theme_file(call.dbs(), path)));
}

Result<OJson> fonts(CommandCall&) {
  OJson out = OJson::array();
  for (const auto& font : system_font_list()) out.push_back(system_font_json(font));
  return out;
}

}  // namespace

void register_theme_commands(CommandRegistry& registry) {
  registry.add({"list_themes", Pool::Worker, list});
  registry.add({"create_theme", Pool::Worker, create});
  registry.add({"update_theme", Pool::Worker, update});
  registry.add({"delete_theme", Pool::Worker, remove});
  registry.add({"reset_themes", Pool::Worker, reset});
  registry.add({"set_event_theme", Pool::Worker,
                [](CommandCall& call) { return set_ref(call, ThemeRefTable::Events); }});
  registry.add({"set_item_theme", Pool::Worker,
                [](CommandCall& call) { return set_ref(call, ThemeRefTable::EventItems); }});
  // The commands that work with files or scan the fonts go to the blocking pool; those that only
  // use the database go to the worker pool.
  registry.add({"export_theme", Pool::Blocking, export_file});
  registry.add({"import_theme", Pool::Blocking, import_file});
  registry.add({"list_system_fonts", Pool::Blocking, fonts});
}

}  // namespace vl::themes
