// Thin RAII layer over SQLite. Errors come back as SQLite's own text.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

namespace vl::sqlite {

inline constexpr const char* kNoRows = "Query returned no rows";

enum class OpenMode { ReadWriteCreate, ReadWrite, ReadOnly };

class Statement;

class Connection {
 public:
  // Opens with extended result codes, URI names, no per-connection mutex and a
  // 5,000 ms busy time-out.
  static Result<Connection> open(const std::filesystem::path& path, OpenMode mode = OpenMode::ReadWriteCreate);
  // Read-only with defensive settings: defensive mode on; triggers, views and
  // trusted schema off.
  static Result<Connection> open_defensive_readonly(const std::filesystem::path& path);

  Connection() = default;
  Connection(Connection&& o) noexcept : db_(std::exchange(o.db_, nullptr)) {}
  Connection& operator=(Connection&& o) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  explicit operator bool() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }

  // Runs one or more statements without results.
  Status exec(std::string_view sql);
  Result<Statement> prepare(std::string_view sql);
  std::int64_t last_insert_rowid() const;
  int changes() const;
  std::string error_message() const;
  // Whether the connection's last failure came from a full disk.
  bool failed_on_full_disk() const;

  // Convenience for single-value queries; "Query returned no rows" when empty.
  Result<std::int64_t> query_int(std::string_view sql);
  Result<int> user_version();
  Status set_user_version(int version);

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

// Bound values are copied into SQLite (SQLITE_TRANSIENT).
class Statement {
 public:
  Statement() = default;
  Statement(Statement&& o) noexcept : stmt_(std::exchange(o.stmt_, nullptr)), db_(o.db_) {}
  Statement& operator=(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  ~Statement();

  // Parameters are 1-based as in SQLite.
  Statement& bind(int index, std::int64_t v);
  Statement& bind(int index, int v) { return bind(index, static_cast<std::int64_t>(v)); }
  Statement& bind(int index, double v);
  Statement& bind(int index, std::string_view v);
  Statement& bind(int index, const std::string& v) { return bind(index, std::string_view(v)); }
  Statement& bind(int index, const char* v) { return bind(index, std::string_view(v)); }
  Statement& bind(int index, std::nullopt_t);
  Statement& bind_blob(int index, const void* data, std::size_t size);
  template <class T>
  Statement& bind(int index, const std::optional<T>& v) {
    if (v) return bind(index, *v);
    return bind(index, std::nullopt);
  }
  // Binds several values from parameter 1 on.
  template <class... A>
  Statement& bind_all(const A&... v) {
    int i = 1;
    (bind(i++, v), ...);
    return *this;
  }

  // true: a row is ready; false: done.
  Result<bool> step();
  // Runs to completion, discarding rows.
  Status run();
  void reset();

  bool is_null(int col) const;
  std::int64_t get_int(int col) const;
  double get_double(int col) const;
  std::string get_text(int col) const;
  std::optional<std::string> get_opt_text(int col) const;
  std::optional<std::int64_t> get_opt_int(int col) const;
  std::vector<unsigned char> get_blob(int col) const;
  int column_count() const;

  // Readers that refuse a value stored as another type (NULL included), with
  // "Invalid column type Real at index: 2, expected integer".
  Result<std::int64_t> read_int(int col) const;
  Result<std::string> read_text(int col) const;
  // NULL is absent; any other type but the expected one is refused.
  Result<std::optional<std::int64_t>> read_opt_int(int col) const;
  Result<std::optional<std::string>> read_opt_text(int col) const;

  sqlite3_stmt* handle() const { return stmt_; }

 private:
  friend class Connection;
  Statement(sqlite3_stmt* s, sqlite3* db) : stmt_(s), db_(db) {}
  Status bind_status_ = {};
  sqlite3_stmt* stmt_ = nullptr;
  sqlite3* db_ = nullptr;
};

// BEGIN DEFERRED; rolls back unless committed.
class Transaction {
 public:
  static Result<Transaction> begin(Connection& db);
  Transaction(Transaction&& o) noexcept : db_(std::exchange(o.db_, nullptr)) {}
  Transaction(const Transaction&) = delete;
  ~Transaction();
  Status commit();

 private:
  explicit Transaction(Connection& db) : db_(&db) {}
  Connection* db_ = nullptr;
};

// SAVEPOINT {name}: inside a transaction it undoes only its own work; outside
// one it is a transaction of its own. Rolled back to and released unless
// released. The name is the program's own identifier, never outside text.
class Savepoint {
 public:
  static Result<Savepoint> begin(Connection& db, std::string_view name);
  Savepoint(Savepoint&& o) noexcept : db_(std::exchange(o.db_, nullptr)), name_(std::move(o.name_)) {}
  Savepoint(const Savepoint&) = delete;
  ~Savepoint();
  Status release();

 private:
  Savepoint(Connection& db, std::string name) : db_(&db), name_(std::move(name)) {}
  Connection* db_ = nullptr;
  std::string name_;
};

}  // namespace vl::sqlite
