// Text normalisation shared by every store: NFC, Unicode white space, line ends.
#pragma once
#include <string>
#include <string_view>

namespace vl::text {

// Unicode NFC; invalid UTF-8 is replaced with U+FFFD first.
std::string nfc(std::string_view s);
// Removes leading and trailing characters with the Unicode White_Space property.
std::string trim(std::string_view s);
std::string trim_end(std::string_view s);
// Each CR LF pair becomes one LF.
std::string crlf_to_lf(std::string_view s);
// trim then NFC: how names, titles and bodies are stored.
std::string clean(std::string_view s);
std::string ascii_lower(std::string_view s);
bool is_blank(std::string_view s);
// Unicode lower case (root locale).
std::string lower(std::string_view s);

}  // namespace vl::text
