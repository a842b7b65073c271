/*
 * Serves the calls a page makes about the program's frame: its version, its log, the update check
 * and the download link. register_frame_commands ties each name to a pool and a small function,
 * which unpacks its arguments, does the work and answers JSON or an error. The log commands share
 * the log folder fixed elsewhere in the process, and the update commands share one site, against
 * which a link is tested before the host opens it.
 */
#include "lib/frame_commands.h"

#include <fstream>
#include <iterator>

#include <unicode/utf8.h>
#include <unicode/unistr.h>

#include "lib/log.h"
#include "lib/update_check.h"

namespace vl {
namespace {

constexpr std::size_t kMessageChars = 4000;
constexpr std::size_t kSourceChars = 200;
constexpr std::size_t kReadLogBytes = 65536;

// The first n code points of s.
std::string first_chars(std::string_view s, std::size_t n) {
  // U8_FWD_1 moves i past one whole code point, so the cut never splits a character. With "aé" and
  // n = 2, i goes 0, 1, 3. An ill-formed sequence also counts as one step.
  int32_t i = 0;
  const auto len = static_cast<int32_t>(s.size());
  for (std::size_t count = 0; count < n && i < len; ++count) U8_FWD_1(reinterpret_cast<const uint8_t*>(s.data()), i, len);
  return std::string(s.substr(0, static_cast<std::size_t>(i)));
}

// Decoding to UTF-16 puts U+FFFD in place of ill-formed bytes, so the way back gives valid UTF-8.
std::string repair_utf8(std::string_view bytes) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size()))).toUTF8String(out);
  return out;
}

}  // namespace

std::string frontend_error_line(std::string_view message, const std::optional<std::string>& source) {
  std::string msg = first_chars(message, kMessageChars);
  if (!source) return msg;
  return first_chars(*source, kSourceChars) + " [" + msg + "]";
}

std::string read_log_text() {
  auto folder = log_folder();
  if (!folder) return {};
  std::ifstream in(log_file_path(*folder), std::ios::binary);
  if (!in) return {};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return {};
  // The limit counts raw bytes, before the repair, which may lengthen the text.
  if (bytes.size() <= kReadLogBytes) return repair_utf8(bytes);
  // The tail may start inside a character or a line: the repair covers the first, and dropping all
  // up to the first newline covers the second. Of 70000 bytes, the tail starts at byte 4464.
  std::string text = repair_utf8(std::string_view(bytes).substr(bytes.size() - kReadLogBytes));
  auto nl = text.find('\n');
  // A single line longer than the limit has no clean start, so its tail is given as it is.
  if (nl == std::string::npos) return text;
  return text.substr(nl + 1);
}

namespace {

Result<OJson> app_version(CommandCall&) { return OJson(VL_VERSION); }

Result<OJson> log_frontend_error(CommandCall& call) {
  auto message = VL_TRY(call.arg<std::string>("message"));
  auto source = VL_TRY(call.arg<std::optional<std::string>>("source"));
  log_line("UI-ERROR", frontend_error_line(message, source));
  return OJson(nullptr);
}

Result<OJson> read_log(CommandCall&) { return OJson(read_log_text()); }

// Null when the site has published nothing yet.
Result<OJson> check_for_updates(const UpdateSite& site) {
  auto info = VL_TRY(fetch_update_info(site, VL_VERSION));
  return info ? update_info_json(*info) : OJson(nullptr);
}

Result<OJson> open_download(const UpdateSite& site, CommandCall& call) {
  auto url = VL_TRY(call.arg<std::string>("url"));
  // The link comes from the caller, so this test has to stand before the host is asked to open it.
  if (!is_site_url(site, url)) return fail("That link is not on " + site.host + ".");
  VL_CHECK(logged(call.host().open_uri(url)));
  return OJson(nullptr);
}

Result<OJson> open_log_folder(CommandCall& call) {
  auto folder = log_folder();
  if (!folder) return fail("There is no log folder yet.");
  VL_CHECK(logged(call.host().open_folder(*folder)));
  return OJson(nullptr);
}

}  // namespace

// The lambdas hold their own copy of site, because the parameter is gone once this function
// returns.
void register_frame_commands(CommandRegistry& registry, UpdateSite site) {
  registry.add({"get_app_version", Pool::Inline, app_version});
  registry.add({"log_frontend_error", Pool::Worker, log_frontend_error});
  registry.add({"read_log", Pool::Worker, read_log});
  registry.add({"open_log_folder", Pool::Worker, open_log_folder});
  registry.add({"check_for_updates", Pool::Blocking, [site](CommandCall&) { return check_for_updates(site); }});
  registry.add({"open_download", Pool::Worker, [site](CommandCall& call) { return open_download(site, call); }});
}

}  // namespace vl
