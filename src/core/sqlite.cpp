/*
 * Wraps SQLite's C handles in owning objects and turns failed calls into returned errors. A
 * Connection prepares Statements, which own their compiled statement but only borrow the database
 * handle, for error text. Values go in through bind, step moves to a row, and the get and read
 * methods take columns from that row. Transaction and Savepoint point at their Connection, so it
 * must neither move nor end before them; they undo their work on destruction unless it was
 * finished first.
 */
#include "core/sqlite.h"

#include "core/disk_full.h"

namespace vl::sqlite {
namespace {

// The folder of the connection's file; empty for a database in memory.
std::filesystem::path folder_of(sqlite3* db) {
  const char* file = sqlite3_db_filename(db, "main");
  if (!file || !*file) return {};
  return std::filesystem::path(file).parent_path();
}

// Must run before another call on the same connection, because SQLite keeps only the latest error
// there. Without a handle, or with an empty message, the general text for the code is used.
std::string message_of(sqlite3* db, int rc) {
  // SQLite says "database or disk is full", or only "disk I/O error" where the
  // shared-memory file of the log could not grow.
  if (db && is_disk_full_sqlite(rc, sqlite3_system_errno(db))) return disk_full_message(folder_of(db));
  if (db) {
    const char* m = sqlite3_errmsg(db);
    if (m && *m) return m;
  }
  return sqlite3_errstr(rc);
}


}  // namespace

Connection& Connection::operator=(Connection&& o) noexcept {
  if (this != &o) {
    // sqlite3_close_v2 tolerates statements that are still alive: the database is really closed
    // when the last of them is finalized, so a Statement may be destroyed after its Connection.
    if (db_) sqlite3_close_v2(db_);
    db_ = std::exchange(o.db_, nullptr);
  }
  return *this;
}

Connection::~Connection() {
  if (db_) sqlite3_close_v2(db_);
}

Result<Connection> Connection::open(const std::filesystem::path& path, OpenMode mode) {
  int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  switch (mode) {
    case OpenMode::ReadWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case OpenMode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case OpenMode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. The message lives in that
    // handle, so it is copied out first, and the handle must still be closed.
    std::string msg = message_of(db, rc);
    sqlite3_close_v2(db);
    return fail(msg);
  }
  sqlite3_extended_result_codes(db, 1);
  // A locked database is retried for up to 5,000 ms before a call fails as busy.
  sqlite3_busy_timeout(db, 5000);
  return Connection(db);
}

Result<Connection> Connection::open_defensive_readonly(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  // SQLITE_OPEN_URI, which open passes, is left out here, so this call does not ask for "file:"
  // names to be read as URIs.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = message_of(db, rc);
    sqlite3_close_v2(db);
    return fail(msg);
  }
  // Ownership is taken before the settings are applied, so the early return in the loop closes the
  // handle too.
  Connection c(db);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 5000);
  struct Setting { int op; int value; };
  // Every setting must be accepted, or no connection is returned at all.
  for (Setting s : {Setting{SQLITE_DBCONFIG_DEFENSIVE, 1}, Setting{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                    Setting{SQLITE_DBCONFIG_ENABLE_VIEW, 0}, Setting{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0}}) {
    int applied = -1;
    rc = sqlite3_db_config(db, s.op, s.value, &applied);
    if (rc != SQLITE_OK) return fail(message_of(db, rc));
  }
  return c;
}

Status Connection::exec(std::string_view sql) {
  // sqlite3_exec needs text ending in NUL, which a string_view does not promise.
  std::string text(sql);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    // SQLite's own message is preferred unless the disk is full, where message_of words it
    // instead. Either way the text is copied before err is freed.
    std::string msg = err && !is_disk_full_sqlite(rc, sqlite3_system_errno(db_)) ? err : message_of(db_, rc);
    sqlite3_free(err);
    return fail(msg);
  }
  return {};
}

// Compiles only the first statement in sql and ignores what follows it; exec is the one that runs
// several. The length is passed along, so sql need not end in NUL.
Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return fail(message_of(db_, rc));
  }
  return Statement(stmt, db_);
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }
int Connection::changes() const { return sqlite3_changes(db_); }
std::string Connection::error_message() const { return sqlite3_errmsg(db_); }
// Reads the code kept on the connection rather than a returned one, so ask before another call
// replaces it.
bool Connection::failed_on_full_disk() const {
  return db_ && is_disk_full_sqlite(sqlite3_extended_errcode(db_), sqlite3_system_errno(db_));
}

// Takes column 0 of the first row and leaves further rows unread. get_int converts, so a NULL
// there gives 0 and not an error.
Result<std::int64_t> Connection::query_int(std::string_view sql) {
  auto st = VL_TRY(prepare(sql));
  bool row = VL_TRY(st.step());
  if (!row) return fail(kNoRows);
  return st.get_int(0);
}

Result<int> Connection::user_version() {
  return static_cast<int>(VL_TRY(query_int("PRAGMA user_version")));
}

Status Connection::set_user_version(int version) {
  return exec("PRAGMA user_version=" + std::to_string(version));
}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = std::exchange(o.stmt_, nullptr);
    // The database handle is borrowed, so it is copied and o may keep it; only the compiled
    // statement has a single owner.
    db_ = o.db_;
    bind_status_ = std::move(o.bind_status_);
  }
  return *this;
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

namespace {
// Keeps the first failure only, so chained binds can run on and step reports the one that went
// wrong first.
void note_bind(Status& status, sqlite3* db, int rc) {
  if (rc != SQLITE_OK && status) status = fail(message_of(db, rc));
}
}  // namespace

Statement& Statement::bind(int index, std::int64_t v) {
  note_bind(bind_status_, db_, sqlite3_bind_int64(stmt_, index, v));
  return *this;
}
Statement& Statement::bind(int index, double v) {
  note_bind(bind_status_, db_, sqlite3_bind_double(stmt_, index, v));
  return *this;
}
Statement& Statement::bind(int index, std::string_view v) {
  note_bind(bind_status_, db_, sqlite3_bind_text64(stmt_, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}
Statement& Statement::bind(int index, std::nullopt_t) {
  note_bind(bind_status_, db_, sqlite3_bind_null(stmt_, index));
  return *this;
}
Statement& Statement::bind_blob(int index, const void* data, std::size_t size) {
  note_bind(bind_status_, db_, sqlite3_bind_blob64(stmt_, index, data, size, SQLITE_TRANSIENT));
  return *this;
}

// Call it until it returns false or an error; the column getters are meaningful only after true. A
// failed bind keeps failing here until reset clears it.
Result<bool> Statement::step() {
  // A failed bind is reported at the step that would have used it.
  if (!bind_status_) return fail(bind_status_.error());
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return fail(message_of(db_, rc));
}

Status Statement::run() {
  while (VL_TRY(step())) {
  }
  return {};
}

// Makes the statement ready for another round. SQLite refuses new bindings on a statement that is
// part way through its rows, so reset comes before bind. Old values are cleared to NULL, and a
// remembered bind failure is dropped.
void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  bind_status_ = {};
}

bool Statement::is_null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
std::int64_t Statement::get_int(int col) const { return sqlite3_column_int64(stmt_, col); }
double Statement::get_double(int col) const { return sqlite3_column_double(stmt_, col); }
std::string Statement::get_text(int col) const {
  // The text is fetched before its length because this call may convert the value to UTF-8, and
  // the byte count must describe the converted form. Counting bytes keeps NUL characters inside
  // the text.
  const unsigned char* t = sqlite3_column_text(stmt_, col);
  int n = sqlite3_column_bytes(stmt_, col);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n)) : std::string();
}
std::optional<std::string> Statement::get_opt_text(int col) const {
  if (is_null(col)) return std::nullopt;
  return get_text(col);
}
std::optional<std::int64_t> Statement::get_opt_int(int col) const {
  if (is_null(col)) return std::nullopt;
  return get_int(col);
}
std::vector<unsigned char> Statement::get_blob(int col) const {
  const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, col));
  int n = sqlite3_column_bytes(stmt_, col);
  // SQLite gives a null pointer for an empty blob as well as for NULL, so both become an empty
  // vector; is_null tells them apart.
  return p ? std::vector<unsigned char>(p, p + n) : std::vector<unsigned char>();
}
int Statement::column_count() const { return sqlite3_column_count(stmt_); }

namespace {
const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}
// Compares the stored type before any getter runs, since SQLite's getters convert silently: the
// text "abc" read as an integer would give 0.
Status expect_type(sqlite3_stmt* stmt, int col, int type, const char* expected) {
  int actual = sqlite3_column_type(stmt, col);
  if (actual == type) return {};
  return fail(std::string("Invalid column type ") + type_name(actual) + " at index: " + std::to_string(col) +
              ", expected " + expected);
}
}  // namespace

Result<std::int64_t> Statement::read_int(int col) const {
  VL_CHECK(expect_type(stmt_, col, SQLITE_INTEGER, "integer"));
  return get_int(col);
}
Result<std::string> Statement::read_text(int col) const {
  VL_CHECK(expect_type(stmt_, col, SQLITE_TEXT, "text"));
  return get_text(col);
}
Result<std::optional<std::int64_t>> Statement::read_opt_int(int col) const {
  if (is_null(col)) return std::optional<std::int64_t>();
  return std::optional<std::int64_t>(VL_TRY(read_int(col)));
}
Result<std::optional<std::string>> Statement::read_opt_text(int col) const {
  if (is_null(col)) return std::optional<std::string>();
  return std::optional<std::string>(VL_TRY(read_text(col)));
}

Result<Transaction> Transaction::begin(Connection& db) {
  // DEFERRED takes no lock yet; the first read or write does, so a busy error can still come from
  // a later statement.
  VL_CHECK(db.exec("BEGIN DEFERRED"));
  return Transaction(db);
}

Transaction::~Transaction() {
  if (db_) (void)db_->exec("ROLLBACK");
}

Status Transaction::commit() {
  // Clearing db_ first keeps the destructor from rolling back again. It also means commit may be
  // called only once, and not on a moved-from object.
  Connection* db = std::exchange(db_, nullptr);
  auto st = db->exec("COMMIT");
  // A COMMIT that fails, for instance as busy, can leave the transaction open, so it is ended
  // here. The error returned is that of the COMMIT.
  if (!st) (void)db->exec("ROLLBACK");
  return st;
}

Result<Savepoint> Savepoint::begin(Connection& db, std::string_view name) {
  std::string id(name);
  // The name goes into the SQL unquoted, so it must be a plain identifier.
  VL_CHECK(db.exec("SAVEPOINT " + id));
  return Savepoint(db, std::move(id));
}

Savepoint::~Savepoint() {
  // ROLLBACK TO undoes the work but leaves the savepoint on SQLite's stack; RELEASE then takes it
  // off.
  if (db_) (void)db_->exec("ROLLBACK TO " + name_ + "; RELEASE " + name_);
}

Status Savepoint::release() {
  // As with commit, this works once only. If releasing fails, the work is undone and the savepoint
  // removed, and the first error is returned.
  Connection* db = std::exchange(db_, nullptr);
  auto st = db->exec("RELEASE " + name_);
  if (!st) (void)db->exec("ROLLBACK TO " + name_ + "; RELEASE " + name_);
  return st;
}

}  // namespace vl::sqlite
