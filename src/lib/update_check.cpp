/*
 * Asks one web site for a small JSON feed and turns the reply into the facts an update notice
 * shows. fetch_update_info drives the rest: the HTTP client gets is_site_url as its test of
 * permitted addresses, and the body then passes a UTF-8 check, latest_from_json and
 * parse_app_version. Once those succeed, clean_text shortens the feed's text and site_link drops
 * links that leave the site. Failures reach the caller as one of the FeedMessages sentences, not
 * as the parser's own error. The functions share no mutable state.
 */
#include "lib/update_check.h"

#include <limits>
#include <tuple>

#include <fmt/format.h>

#include "core/text.h"
#include "lib/http_client.h"

namespace vl {
namespace {

constexpr std::size_t kMaxLinkBytes = 500;
constexpr std::uint64_t kMaxFeedBytes = 65'536;
// This limit and the two below count code points after cleaning, while the two above count bytes.
constexpr std::size_t kVersionChars = 64;
constexpr std::size_t kReleasedChars = 20;
constexpr std::size_t kNotesChars = 600;
// The client's request budget; failure_message compares with it again to tell a spent budget from
// a redirect without a target.
constexpr int kMaxRequests = 4;

// Trimmed, without its leading lower-case "v" letters.
std::string_view version_text(std::string_view text) {
  std::string_view s = text::trim_view(text);
  while (s.starts_with('v')) s.remove_prefix(1);
  // Still a view into the caller's text, which has to outlive it.
  return s;
}

// A missing key counts as an empty string, but a key that holds null or a number is an error
// naming that key.
Result<std::string> optional_string(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) return std::string();
  if (!it->is_string()) return fail(std::string(key) + ": " + read_string(*it).error().message);
  return it->get<std::string>();
}

// The feed's own messages; {site} is the bare host name.
struct FeedMessages {
  std::string site;
  std::string moved() const { return "The update file moved somewhere that is not " + site + "."; }
  std::string unreachable() const { return "Could not reach " + site + "."; }
  std::string error_status(long status) const { return fmt::format("{} answered with an error ({}).", site, status); }
  static std::string too_many() { return "The update file redirected too many times."; }
  static std::string unreadable() { return "The update file could not be read."; }
  static std::string invalid() { return "The update file is not valid."; }
  static std::string no_version() { return "The update file has no valid version."; }
};

std::string failure_message(const FeedMessages& m, const HttpFailure& f) {
  switch (f.kind) {
    case HttpFailure::Kind::NotAllowed: return m.moved();
    // A redirect without a location leads nowhere on the site, unless the
    // request budget was already spent.
    case HttpFailure::Kind::MissingLocation: return f.requests >= kMaxRequests ? m.too_many() : m.moved();
    case HttpFailure::Kind::TooManyRedirects: return m.too_many();
    case HttpFailure::Kind::Transport: return f.in_body ? m.unreadable() : m.unreachable();
    case HttpFailure::Kind::Stopped: return m.unreadable();
  }
  // Reached only by a kind that no case above names.
  return m.unreachable();
}

}  // namespace

// Sets the host alone: ca_file stays empty and the timeouts keep their defaults.
UpdateSite release_update_site() { return UpdateSite{.host = VL_UPDATE_SITE}; }

bool is_site_url(const UpdateSite& site, std::string_view text) {
  constexpr std::string_view scheme = "https://";
  if (!text.starts_with(scheme) || text.size() > kMaxLinkBytes) return false;
  // Bytes of 0x80 and up fail whether char is signed (negative, below 33) or unsigned (above 126).
  for (char c : text)
    if (c < 33 || c > 126 || c == '@') return false;
  std::string_view rest = text.substr(scheme.size());
  // Without a path, query or fragment the search gives npos and the whole rest is the host. A port
  // stays part of it, so a link with a port matches neither name.
  std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  return host == site.host || host == "www." + site.host;
}

std::optional<std::string> site_link(const UpdateSite& site, std::string_view text) {
  std::string_view trimmed = text::trim_view(text);
  if (!is_site_url(site, trimmed)) return std::nullopt;
  return std::string(trimmed);
}

// Leading zeros are accepted: "007" gives 7.
std::optional<std::uint64_t> next_version_part(std::string_view part) {
  if (part.empty()) return std::nullopt;
  std::uint64_t value = 0;
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  for (char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, because unsigned overflow would wrap silently. With value
    // 1844674407370955161 a digit 5 still fits (exactly the maximum), while a digit 6 lowers the
    // bound to ...160 and is refused.
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<AppVersion> parse_app_version(std::string_view text) {
  std::string_view s = version_text(text);
  // The suffix is cut off before the dots are looked at, so "1.2.3-rc.1" leaves "1.2.3" and the
  // dot in "rc.1" is not counted.
  auto suffix = s.find_first_of("-+");
  AppVersion v;
  v.release = suffix == std::string_view::npos;
  std::string_view numbers = s.substr(0, suffix);
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    auto dot = numbers.find('.');
    bool last = i == 2;
    if (last != (dot == std::string_view::npos)) return std::nullopt;
    auto part = next_version_part(numbers.substr(0, dot));
    if (!part) return std::nullopt;
    *fields[i] = *part;
    numbers = last ? std::string_view() : numbers.substr(dot + 1);
  }
  return v;
}

bool is_newer(const AppVersion& offered, const AppVersion& running) {
  // Compares numerically from left to right, so 1.10.0 beats 1.9.9. As false sorts below true,
  // 1.2.3 beats 1.2.3-rc.1, but 1.2.4-rc.1 still beats 1.2.3.
  return std::tie(offered.major, offered.minor, offered.patch, offered.release) >
         std::tie(running.major, running.minor, running.patch, running.release);
}

std::string clean_text(std::string_view text, std::size_t max_chars) {
  std::u32string kept;
  // Only kept characters count towards the limit. next_char moves i on, so skipping a character
  // cannot stall the loop.
  for (std::size_t i = 0; i < text.size() && kept.size() < max_chars;) {
    char32_t c = text::next_char(text, i);
    if ((c < 32 && c != '\n') || (c >= 127 && c <= 159)) continue;
    kept.push_back(c);
  }
  return text::trim(text::chars_to_string(kept));
}

Result<Downloads> downloads_from_json(const Json& value) {
  if (!value.is_object()) return fail("downloads: not an object");
  return Downloads{
      .for_windows = VL_TRY(optional_string(value, "windows")),
      .for_macos = VL_TRY(optional_string(value, "macos")),
      .for_linux = VL_TRY(optional_string(value, "linux")),
  };
}

Result<Latest> latest_from_json(std::string_view text) {
  Json doc = VL_TRY(parse_json_strict(text));
  if (!doc.is_object()) return fail("the feed is not an object");
  Latest latest{
      .version = VL_TRY(optional_string(doc, "version")),
      .released = VL_TRY(optional_string(doc, "released")),
      .notes = VL_TRY(optional_string(doc, "notes")),
      .page = VL_TRY(optional_string(doc, "page")),
  };
  // A feed without "downloads" leaves all three links empty; one where it is null fails, as an
  // object is required.
  if (auto it = doc.find("downloads"); it != doc.end()) latest.downloads = VL_TRY(downloads_from_json(*it));
  return latest;
}

OJson update_info_json(const UpdateInfo& info) {
  // An absent link is written as null, so its key is present either way.
  auto link = [](const std::optional<std::string>& l) { return l ? OJson(*l) : OJson(nullptr); };
  OJson out = OJson::object();
  out["current"] = info.current;
  out["newer"] = info.newer;
  out["version"] = info.version;
  out["released"] = info.released;
  out["notes"] = info.notes;
  out["download"] = link(info.download);
  out["page"] = link(info.page);
  return out;
}

Result<std::optional<UpdateInfo>> fetch_update_info(const UpdateSite& site, std::string_view running_version) {
  const FeedMessages m{site.host};
  HttpClient client(HttpConfig{
      .allowed = [&site](std::string_view url) { return is_site_url(site, url); },
      .ca_file = site.ca_file,
      .connect_timeout = site.connect_timeout,
      .read_timeout = site.read_timeout,
      .deadline = site.deadline,
      .max_requests = kMaxRequests,
      .headers = {"Accept: application/json", "User-Agent: VesperLumen/" + std::string(running_version)},
  });
  auto answer = client.get("https://" + site.host + "/updates/latest.json", HttpBody{.cap = kMaxFeedBytes});
  if (!answer) return fail(failure_message(m, answer.error()));
  long status = answer->head.status;
  // Has to come before the general error test, which would otherwise turn these two into failures.
  if (status == 404 || status == 410) return std::optional<UpdateInfo>();
  if (status >= 400) return fail(m.error_status(status));
  // Checked ahead of parsing so that broken bytes are reported as unreadable, not as an invalid
  // feed.
  if (!text::is_utf8(answer->body)) return fail(FeedMessages::unreadable());
  auto latest = latest_from_json(answer->body);
  if (!latest) return fail(FeedMessages::invalid());

  // Views the string inside latest, which therefore must stay unchanged until the answer is built.
  std::string_view offered_text = version_text(latest->version);
  auto offered = parse_app_version(offered_text);
  if (!offered) return fail(FeedMessages::no_version());
  // A running version that does not parse is no failure: newer is then false and the rest is still
  // filled in.
  auto running = parse_app_version(running_version);
  // This program runs on Linux: it offers the Linux download.
  return std::optional<UpdateInfo>(UpdateInfo{
      .current = std::string(running_version),
      .newer = running && is_newer(*offered, *running),
      .version = clean_text(offered_text, kVersionChars),
      .released = clean_text(latest->released, kReleasedChars),
      .notes = clean_text(latest->notes, kNotesChars),
      .download = site_link(site, latest->downloads.for_linux),
      .page = site_link(site, latest->page),
  });
}

}  // namespace vl
