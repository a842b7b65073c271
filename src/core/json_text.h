// The JSON text of a value: what dump() writes with invalid UTF-8 replaced, but
// several times faster, since answers of thousands of rows (the song search)
// go out on every key press.
#pragma once
#include <string>
#include <string_view>

#include "core/json.h"

namespace vl {

std::string json_text(const OJson& value);

// A value that is already JSON text, for answers written straight from where
// their rows are kept (no value of thousands of objects built and freed on
// every key press). json_text copies the text as it is; the text must be JSON
// written as json_text writes it. Other readers see a byte array.
OJson json_text_value(std::string_view text);
bool is_json_text_value(const OJson& value);

// Appends s as json_text writes a string.
void append_json_string(std::string& out, std::string_view s);

}  // namespace vl
