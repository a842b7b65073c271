// The program's client of the Bible catalogue service: the guarded GET that
// every request to it goes through, and the catalogue fetch. Both block the
// calling thread for the whole exchange: they run only on the blocking pool.
#pragma once
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "bible/catalogue.h"
#include "core/result.h"
#include "bible/catalogue_site.h"
#include "lib/dbs.h"
#include "lib/http_client.h"

namespace vl::bible {

inline constexpr std::uint64_t kMaxCatalogueBytes = 4 * 1024 * 1024;

// A GET of a URL under one of the site's two prefixes, redirects included (at
// most four requests). A status of 400 or above is a transport failure; any
// answer it gives has a status below 300.
HttpResult bible_http_get(const BibleCatalogueSite& site, std::string url, const HttpBody& body,
                          std::chrono::milliseconds deadline);

// The operator's text of a failure of bible_http_get.
std::string bible_http_message(const HttpFailure& failure);

// The catalogue's entries in document order.
Result<std::vector<Remote>> fetch_catalogue(const BibleCatalogueSite& site);

// The versions on offer, in catalogue order, without those that come with the
// program; versions already downloaded stay (the page compares revisions).
Result<std::vector<RemoteBible>> remote_bibles_blocking(Dbs& dbs, const BibleCatalogueSite& site);

// The ids of the versions that come with the program (never downloaded).
Result<std::set<std::string>> built_in_ids(Dbs& dbs);

}  // namespace vl::bible
