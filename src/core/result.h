// Errors are values: the string is the message meant for the operator.
#pragma once
#include <expected>
#include <string>
#include <utility>

namespace vl {

template <class T>
using Result = std::expected<T, std::string>;
using Status = Result<void>;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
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
