// The update check: reads the feed of the latest version from the maker's web
// site and compares it with the running version. Nothing is ever installed; the
// answer is only shown.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace vl {

// The maker's web site: its bare host name and the same with "www." in front.
struct UpdateSite {
  std::string host;     // also the name the messages show
  std::string ca_file;  // the certificates to trust; empty: the system's store
  std::chrono::milliseconds connect_timeout{5'000};
  std::chrono::milliseconds read_timeout{10'000};
  std::chrono::milliseconds deadline{30'000};
};

// The site the build names.
UpdateSite release_update_site();

// An https link on one of the site's two hosts: printable ASCII, no "@", at most 500 bytes.
bool is_site_url(const UpdateSite& site, std::string_view text);
// The trimmed text when it is such a link.
std::optional<std::string> site_link(const UpdateSite& site, std::string_view text);

struct AppVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  bool release = true;  // no pre-release or build suffix
};
// One dot-separated number: digits only, fitting 64 bits.
std::optional<std::uint64_t> next_version_part(std::string_view part);
// "1.2.3", "v1.2.3-rc.1", " 0.1.0+build ": three numbers and an optional suffix.
std::optional<AppVersion> parse_app_version(std::string_view text);
// A pre-release sorts below the release of the same numbers; two pre-releases tie.
bool is_newer(const AppVersion& offered, const AppVersion& running);

// Drops control characters (keeping line feeds), keeps at most max_chars code
// points, then trims white space.
std::string clean_text(std::string_view text, std::size_t max_chars);

struct Downloads {
  std::string for_windows;
  std::string for_macos;
  std::string for_linux;
};
Result<Downloads> downloads_from_json(const Json& value);

// The feed document.
struct Latest {
  std::string version;
  std::string released;
  std::string notes;
  std::string page;
  Downloads downloads;
};
Result<Latest> latest_from_json(std::string_view text);

struct UpdateInfo {
  std::string current;
  bool newer = false;
  std::string version;
  std::string released;
  std::string notes;
  std::optional<std::string> download;
  std::optional<std::string> page;
};
OJson update_info_json(const UpdateInfo& info);

// Nothing when the site has published no feed (404 or 410).
Result<std::optional<UpdateInfo>> fetch_update_info(const UpdateSite& site, std::string_view running_version);

}  // namespace vl
