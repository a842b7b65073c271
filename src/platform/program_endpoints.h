// The endpoints of this executable. Each program links exactly one definition:
// the release program's (endpoints/release.cpp) answers the build's; the
// end-to-end test program's (tests/support/test_endpoints.cpp) may take them
// from its environment.
#pragma once
#include "lib/endpoints.h"

namespace vl {

Endpoints program_endpoints();

}  // namespace vl
