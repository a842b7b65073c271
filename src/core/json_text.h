// The JSON text of a value: what dump() writes with invalid UTF-8 replaced, but
// several times faster, since answers of thousands of rows (the song search)
// go out on every key press.
#pragma once
#include <string>

#include "core/json.h"

namespace vl {

std::string json_text(const OJson& value);

}  // namespace vl
