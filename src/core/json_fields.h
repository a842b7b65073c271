// Small pieces the records' JSON writers share.
#pragma once
#include <optional>

#include "core/json.h"

namespace vl {

// The value, or null when there is none.
template <class T>
OJson json_or_null(const std::optional<T>& v) {
  return v ? OJson(*v) : OJson(nullptr);
}

}  // namespace vl
