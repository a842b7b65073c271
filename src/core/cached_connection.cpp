/*
 * Keeps prepared statements by their exact SQL text; map entries never move, so a loan's pointer
 * survives later insertions.
 */
#include "core/cached_connection.h"

namespace vl::sqlite {

Result<StatementLoan> CachedConnection::cached(std::string_view sql) {
  std::string key(sql);
  auto it = statements_.find(key);
  if (it == statements_.end()) {
    auto st = VL_TRY(db_.prepare(sql));
    it = statements_.emplace(std::move(key), std::move(st)).first;
  }
  it->second.reset();
  return StatementLoan(it->second);
}

}  // namespace vl::sqlite
