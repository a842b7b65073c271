/*
 * Gives the program the endpoints of release_endpoints(), passed on unchanged.
 */
#include "platform/program_endpoints.h"

namespace vl {

Endpoints program_endpoints() { return release_endpoints(); }

}  // namespace vl
