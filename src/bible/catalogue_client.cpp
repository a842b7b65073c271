/*
 * Fetches the catalogue over HTTP and narrows it to the versions a user may download.
 * bible_http_get builds a fresh client for each request, held to the site's two prefixes, and
 * turns error statuses into failures. fetch_catalogue parses the body, and remote_bibles_blocking
 * leaves out the ids that came with the program.
 */
#include "bible/catalogue_client.h"

#include <fmt/format.h>

namespace vl::bible {
namespace {

// The first request counts too, so three redirects can follow it.
constexpr int kMaxRequests = 4;

}  // namespace

HttpResult bible_http_get(const BibleCatalogueSite& site, std::string url, const HttpBody& body,
                          std::chrono::milliseconds deadline) {
  HttpClient client(HttpConfig{
      .allowed = allow_prefixes({site.api_prefix, site.download_prefix}),
      .ca_file = site.ca_file,
      .connect_timeout = site.connect_timeout,
      .read_timeout = site.read_timeout,
      .deadline = deadline,
      .max_requests = kMaxRequests,
  });
  auto answer = client.get(std::move(url), body);
  // Without this an error page would pass for a body: a 404 becomes a failure that names status
  // 404.
  if (answer && answer->head.status >= 400)
    return std::unexpected(HttpFailure{HttpFailure::Kind::Transport,
                                       fmt::format("the server answered with status {}", answer->head.status),
                                       kMaxRequests});
  return answer;
}

std::string bible_http_message(const HttpFailure& failure) {
  switch (failure.kind) {
    case HttpFailure::Kind::NotAllowed: return "The server sent us somewhere we do not trust.";
    case HttpFailure::Kind::MissingLocation: return "The server sent a bad redirect.";
    case HttpFailure::Kind::TooManyRedirects: return "The server redirected too many times.";
    case HttpFailure::Kind::Transport: return "Could not reach the Bible server: " + failure.text;
    case HttpFailure::Kind::Stopped: return failure.text;
  }
  return "Could not reach the Bible server: " + failure.text;
}

Result<std::vector<Remote>> fetch_catalogue(const BibleCatalogueSite& site) {
  auto answer = bible_http_get(site, site.api_prefix + "v1/bibles", HttpBody{.cap = kMaxCatalogueBytes},
                               site.catalogue_deadline);
  if (!answer) return fail("Could not reach the Bible catalog: " + bible_http_message(answer.error()));
  // Tested before parsing, since a cut body would only give a misleading JSON error.
  if (answer->cut) return fail("The Bible catalog was not understood: it is larger than 4 MiB, so it was cut off");
  auto entries = parse_catalogue(answer->body);
  if (!entries) return fail("The Bible catalog was not understood: " + entries.error().message);
  return entries;
}

Result<std::set<std::string>> built_in_ids(Dbs& dbs) {
  // The ids are copied out, so the list is held no longer than this call.
  auto list = VL_TRY(dbs.bible_list.read());
  std::set<std::string> ids;
  for (const auto& v : *list)
    if (!v.removable) ids.insert(v.id);
  return ids;
}

Result<std::vector<RemoteBible>> remote_bibles_blocking(Dbs& dbs, const BibleCatalogueSite& site) {
  // Fetching comes first, so the version list is not held during the wait for the network.
  auto entries = VL_TRY(fetch_catalogue(site));
  auto built_in = VL_TRY(built_in_ids(dbs));
  std::vector<RemoteBible> offered;
  for (const auto& entry : entries) {
    auto remote = remote_from_catalogue(entry, site.download_prefix);
    if (remote && !built_in.contains(remote->id)) offered.push_back(std::move(*remote));
  }
  return offered;
}

}  // namespace vl::bible
