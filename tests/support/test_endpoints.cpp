// The end-to-end test program's endpoints: the tests run local HTTPS servers with
// a CA of their own and name them here. Only the test program links this unit;
// without the variables it behaves as the release program.
//   VL_TEST_UPDATE_SITE  host of the maker's site, e.g. "localhost:8443"
//   VL_TEST_BIBLE_API_PREFIX, VL_TEST_BIBLE_DOWNLOAD_PREFIX
//                        the Bible catalogue's list and files, e.g. "https://localhost:8443/"
//   VL_TEST_CA_FILE      the certificates to trust for them
#include <cstdlib>
#include <string>

#include "platform/program_endpoints.h"

namespace vl {
namespace {

std::string from_environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

}  // namespace

Endpoints program_endpoints() {
  Endpoints endpoints = release_endpoints();
  if (auto site = from_environment("VL_TEST_UPDATE_SITE"); !site.empty()) endpoints.update.host = site;
  endpoints.update.ca_file = from_environment("VL_TEST_CA_FILE");
  endpoints.bible.api_prefix = from_environment("VL_TEST_BIBLE_API_PREFIX");
  endpoints.bible.download_prefix = from_environment("VL_TEST_BIBLE_DOWNLOAD_PREFIX");
  endpoints.bible.ca_file = endpoints.update.ca_file;
  return endpoints;
}

}  // namespace vl
