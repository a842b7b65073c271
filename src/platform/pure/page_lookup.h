// Which embedded file answers a request path of the app scheme.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vl {

// The table key of a request path: percent-decoded, one trailing "/" and the
// leading "/" dropped, parts split on "/" or "\" and joined by "/" behind a
// leading "/"; empty parts and "." are dropped. "" and "/" give "/index.html".
// nullopt for a path that cannot name a file (bad escape, NUL, "..").
std::optional<std::string> page_key(std::string_view request_path);

// The key that serves the request: the path itself, then path + ".html", then
// path + "/index.html", then "/index.html". nullopt when none exists.
std::optional<std::string> resolve_page(std::string_view request_path,
                                        const std::function<bool(std::string_view)>& exists);

// resolve_page against the embedded table.
std::optional<std::string> resolve_embedded_page(std::string_view request_path);

}  // namespace vl
