/*
 * Turns the catalogue's JSON text into entries and decides which of them are on offer.
 * parse_catalogue reads the body all or nothing. catalogue_download then judges one entry by its
 * URL, file name and flag, and remote_from_catalogue builds its record on top of that verdict, so
 * both follow one rule. Nothing here touches the network or the disk.
 */
#include "bible/catalogue.h"

#include <algorithm>

#include "bible/bible_file.h"
#include "bible/bible_json.h"
#include "core/text.h"

namespace vl::bible {
namespace {

constexpr std::string_view kFileSuffix = ".sqlite";
// The cross-reference database lies beside the Bibles but is never one.
constexpr std::string_view kCrossRefsFile = "crossrefs.sqlite";

Result<Remote> read_remote(const Json& v) {
  if (!v.is_object()) return fail("invalid type: " + describe_json(v) + ", expected an object");
  return Remote{
      .title = VL_TRY(required_field<std::string>(v, "title")),
      .abbreviation = VL_TRY(optional_field<std::string>(v, "abbreviation")),
      .language = VL_TRY(required_field<std::string>(v, "language")),
      .revision = VL_TRY(optional_field<std::int64_t>(v, "revision")),
      .downloadable = VL_TRY(optional_field<bool>(v, "downloadable")),
      .download_url = VL_TRY(optional_field<std::string>(v, "download_url")),
  };
}

}  // namespace

bool is_bible_id(std::string_view id) {
  return !id.empty() && std::ranges::all_of(id, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

Result<std::vector<Remote>> parse_catalogue(std::string_view body) {
  Json doc = VL_TRY(parse_json_strict(body));
  if (!doc.is_array()) return fail("invalid type: " + describe_json(doc) + ", expected a list of Bibles");
  std::vector<Remote> out;
  out.reserve(doc.size());
  for (std::size_t i = 0; i < doc.size(); ++i) {
    auto entry = read_remote(doc[i]);
    // Entries are counted from 1 in the message: a fault in doc[0] reads "entry 1: ...".
    if (!entry) return fail("entry " + std::to_string(i + 1) + ": " + entry.error().message);
    out.push_back(std::move(*entry));
  }
  return out;
}

std::optional<CatalogueDownload> catalogue_download(const Remote& entry, std::string_view download_prefix) {
  if (!entry.download_url) return std::nullopt;
  std::string_view url = *entry.download_url;
  if (!url.starts_with(download_prefix)) return std::nullopt;
  std::string_view rest = url.substr(download_prefix.size());
  // Without a "/" rfind gives npos, and npos + 1 wraps round to 0.
  std::string_view file = rest.substr(rest.rfind('/') + 1);  // the whole rest when there is no "/"
  if (file.size() <= kFileSuffix.size() || !file.ends_with(kFileSuffix) || file == kCrossRefsFile)
    return std::nullopt;
  // "asv_1.sqlite" has 12 bytes and the suffix 7, which leaves the 5 bytes of "asv_1".
  std::string_view id = file.substr(0, file.size() - kFileSuffix.size());
  // An absent downloadable flag compares unequal to true, so an entry that says nothing is
  // dropped.
  if (!is_bible_id(id) || entry.downloadable != true) return std::nullopt;
  return CatalogueDownload{std::string(id), std::string(url)};
}

std::optional<RemoteBible> remote_from_catalogue(const Remote& entry, std::string_view download_prefix) {
  auto offered = catalogue_download(entry, download_prefix);
  if (!offered) return std::nullopt;
  // Without an abbreviation the upper-cased id stands in, and a missing revision counts as 0.
  return RemoteBible{
      .id = offered->id,
      .name = entry.title,
      .abbr = entry.abbreviation ? *entry.abbreviation : text::upper(offered->id),
      .lang = language_code(entry.language),
      .revision = entry.revision.value_or(0),
  };
}

OJson to_json(const RemoteBible& r) {
  OJson o = version_json(r);
  o["revision"] = r.revision;
  return o;
}

}  // namespace vl::bible
