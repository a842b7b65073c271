#include "lyrics/fts_query.h"

#include "core/text.h"
#include "lyrics/chars.h"

namespace vl::lyrics {

std::optional<std::string> fts_query(std::string_view typed) {
  std::string text = text::nfc(typed);
  std::string out;
  bool any = false;
  std::string_view rest = text;
  while (true) {
    rest = trim_start_view(rest);
    if (rest.empty()) break;
    std::size_t end = word_length(rest);
    if (any) out.push_back(' ');
    out.push_back('"');
    for (char c : rest.substr(0, end)) {
      if (c == '"') out.push_back('"');
      out.push_back(c);
    }
    out.push_back('"');
    any = true;
    rest.remove_prefix(end);
  }
  if (!any) return std::nullopt;
  out.push_back('*');
  return out;
}

}  // namespace vl::lyrics
