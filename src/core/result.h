// Errors are values. An error's message is meant for the operator; its log mark
// says whether the log gets it too, which happens once, where the task ends.
#pragma once
#include <expected>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace vl {

struct Error {
  std::string message;
  // A failure of a library or of the system rather than the program's own
  // message: written at "ERROR" where the task ends (see settle in lib/log.h).
  bool log = false;

  friend bool operator==(const Error& e, std::string_view text) { return e.message == text; }
  friend std::ostream& operator<<(std::ostream& out, const Error& e) { return out << e.message; }
};

// A value or an Error; dropping one unread is a compile warning.
template <class T>
class [[nodiscard]] Result : public std::expected<T, Error> {
  using Base = std::expected<T, Error>;

 public:
  using Base::Base;
  Result() = default;
  Result(Base b) : Base(std::move(b)) {}
};
using Status = Result<void>;

// The program's own message: answered as it is, not logged.
inline std::unexpected<Error> fail(std::string message) { return std::unexpected<Error>(Error{std::move(message)}); }
// Passes an error on unchanged, log mark included.
inline std::unexpected<Error> fail(Error error) { return std::unexpected<Error>(std::move(error)); }

// Marks a failure of a library or of the system for the log:
//   VL_TRY(logged(search_songs(db, query)))   or   return logged(fail(text));
template <class T>
Result<T> logged(Result<T> r) {
  if (!r) r.error().log = true;
  return r;
}
inline std::unexpected<Error> logged(std::unexpected<Error> e) {
  e.error().log = true;
  return e;
}

inline Status ok() { return {}; }

}  // namespace vl

// Unwraps a Result or returns its error from the enclosing function.
#define VL_TRY(...)                                                   \
  ({                                                                  \
    auto&& vl_try_result_ = (__VA_ARGS__);                            \
    if (!vl_try_result_) return ::vl::fail(std::move(vl_try_result_).error()); \
    std::move(vl_try_result_).value();                                \
  })

// For Result<void> (or when the value is not needed).
#define VL_CHECK(...)                                                 \
  do {                                                                \
    auto&& vl_check_result_ = (__VA_ARGS__);                          \
    if (!vl_check_result_) return ::vl::fail(std::move(vl_check_result_).error()); \
  } while (0)
