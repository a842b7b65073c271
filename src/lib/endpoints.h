// Where the program's outside services are. The release program takes them from
// the build options only (compiled-in constants); nothing at run time can point
// it elsewhere.
#pragma once
#include "lib/update_check.h"

namespace vl {

struct Endpoints {
  UpdateSite update;  // the maker's web site: update feed and download links
  // The Bible catalogue's two prefixes (its list and its files) belong here.
};

// The endpoints the build names.
inline Endpoints release_endpoints() { return Endpoints{.update = release_update_site()}; }

}  // namespace vl
