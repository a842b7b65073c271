/*
 * Fills in the build's two prefixes and leaves every other field at its default.
 */
#include "bible/catalogue_site.h"

namespace vl::bible {

BibleCatalogueSite release_bible_catalogue_site() {
  return BibleCatalogueSite{.api_prefix = VL_BIBLE_API_PREFIX, .download_prefix = VL_BIBLE_DOWNLOAD_PREFIX};
}

}  // namespace vl::bible
