// Pragmas shared by the stores. The caller holds the connection; errors come
// back unchanged and unlogged.
#pragma once
#include "core/result.h"
#include "core/sqlite.h"

namespace vl {

// "PRAGMA foreign_keys=1" or "PRAGMA foreign_keys=0".
Status set_foreign_keys(sqlite::Connection& db, bool on);

}  // namespace vl
