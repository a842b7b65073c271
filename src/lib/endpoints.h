// Where the program's outside services are. The release program takes them from
// the build options only (compiled-in constants); nothing at run time can point
// it elsewhere.
#pragma once
#include <string>

#include "lib/update_check.h"

namespace vl {

// The Bible catalogue's list and files ("https://", a host, "/"). The build's
// own prefixes live with the Bible sources; empty fields keep them.
struct BibleCatalogueEndpoints {
  std::string api_prefix;
  std::string download_prefix;
  std::string ca_file;  // the certificates to trust; empty: the system's store
};

struct Endpoints {
  UpdateSite update;  // the maker's web site: update feed and download links
  BibleCatalogueEndpoints bible;
};

// The endpoints the build names.
inline Endpoints release_endpoints() { return Endpoints{.update = release_update_site()}; }

}  // namespace vl
