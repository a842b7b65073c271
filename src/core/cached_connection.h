// A connection that keeps the statements it runs again and again. Like the
// connection itself it is used only under its owner's mutex.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/sqlite.h"

namespace vl::sqlite {

// A cached statement lent for one use; it is reset when the loan ends, so no
// half-read statement keeps a read transaction open.
class StatementLoan {
 public:
  explicit StatementLoan(Statement& st) : st_(&st) {}
  StatementLoan(StatementLoan&& o) noexcept : st_(std::exchange(o.st_, nullptr)) {}
  StatementLoan(const StatementLoan&) = delete;
  ~StatementLoan() {
    if (st_) st_->reset();
  }
  Statement& operator*() { return *st_; }
  Statement* operator->() { return st_; }

 private:
  Statement* st_;
};

class CachedConnection {
 public:
  CachedConnection() = default;
  explicit CachedConnection(Connection db) : db_(std::move(db)) {}

  Connection& db() { return db_; }
  explicit operator bool() const { return static_cast<bool>(db_); }

  // Prepared on first use and kept for the connection's life.
  Result<StatementLoan> cached(std::string_view sql);

 private:
  Connection db_;
  // Declared after db_: statements are finalised before the connection closes.
  std::unordered_map<std::string, Statement> statements_;
};

}  // namespace vl::sqlite
