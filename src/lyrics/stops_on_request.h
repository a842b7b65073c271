// While one lives, statements on its connection stop (SQLITE_INTERRUPT) once the
// token is asked to stop: SQLite checks it every thousand steps.
#pragma once
#include <sqlite3.h>

#include <stop_token>

#include "core/sqlite.h"

namespace vl::lyrics {

class StopsOnRequest {
 public:
  StopsOnRequest(sqlite::Connection& db, const std::stop_token& stop) : db_(db.handle()), stop_(stop) {
    if (stop_.stop_possible()) sqlite3_progress_handler(db_, 1000, &stopped, &stop_);
  }
  ~StopsOnRequest() {
    if (stop_.stop_possible()) sqlite3_progress_handler(db_, 0, nullptr, nullptr);
  }
  StopsOnRequest(const StopsOnRequest&) = delete;
  StopsOnRequest& operator=(const StopsOnRequest&) = delete;

 private:
  static int stopped(void* stop) { return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0; }
  sqlite3* db_;
  std::stop_token stop_;
};

}  // namespace vl::lyrics
