/*
 * Sets foreign key enforcement per connection; SQLite ignores this inside a transaction.
 */
#include "core/schema_pragmas.h"

namespace vl {

Status set_foreign_keys(sqlite::Connection& db, bool on) {
  return db.exec(on ? "PRAGMA foreign_keys=1" : "PRAGMA foreign_keys=0");
}

}  // namespace vl
