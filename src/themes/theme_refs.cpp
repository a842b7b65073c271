/*
 * Writes the theme_id columns of events and event_items, for one row or for many. Setting a
 * reference checks the theme first, then updates, then reads the change count; clearing runs one
 * update per table and accepts that no row matched.
 */
#include "themes/theme_refs.h"

#include <string_view>

namespace vl::themes {
namespace {

std::string_view update_statement(ThemeRefTable table) {
  switch (table) {
    case ThemeRefTable::Events: return "UPDATE events SET theme_id=?1 WHERE id=?2";
    case ThemeRefTable::EventItems: return "UPDATE event_items SET theme_id=?1 WHERE id=?2";
  }
  return {};
}

Status theme_exists(sqlite::Connection& db, std::int64_t theme_id) {
  auto st = VL_TRY(logged(db.prepare("SELECT 1 FROM themes WHERE id=?")));
  st.bind(1, theme_id);
  if (!VL_TRY(logged(st.step()))) return fail("That theme no longer exists.");
  return ok();
}

Status run_with(sqlite::Connection& db, std::string_view sql, std::optional<std::int64_t> theme_id) {
  auto st = VL_TRY(db.prepare(sql));
  // The statements without a WHERE clause have no placeholder, so nothing is bound for them.
  if (theme_id) st.bind(1, *theme_id);
  return st.run();
}

}  // namespace

Status set_theme_ref(sqlite::Connection& db, ThemeRefTable table, std::optional<std::int64_t> theme_id,
                     std::int64_t row_id) {
  if (theme_id) VL_CHECK(theme_exists(db, *theme_id));
  auto st = VL_TRY(db.prepare(update_statement(table)));
  st.bind_all(theme_id, row_id);
  VL_CHECK(st.run());
  // SQLite counts matched rows even when the value stays the same, so choosing the same theme
  // again gives 1, and 0 means that no row has this id.
  if (db.changes() == 0) return fail("Not found");
  return ok();
}

Status clear_theme_refs(sqlite::Connection& db, std::optional<std::int64_t> theme_id) {
  if (theme_id) {
    VL_CHECK(run_with(db, "UPDATE events SET theme_id=NULL WHERE theme_id=?", theme_id));
    return run_with(db, "UPDATE event_items SET theme_id=NULL WHERE theme_id=?", theme_id);
  }
  VL_CHECK(run_with(db, "UPDATE events SET theme_id=NULL", std::nullopt));
  return run_with(db, "UPDATE event_items SET theme_id=NULL", std::nullopt);
}

}  // namespace vl::themes
