// The Bible catalogue service: its two URL prefixes ("https://", a host, "/"),
// one for the list of versions on offer and one for their files.
#pragma once
#include <chrono>
#include <string>

namespace vl::bible {

struct BibleCatalogueSite {
  std::string api_prefix;       // the catalogue is "{api_prefix}v1/bibles"
  std::string download_prefix;  // every Bible file lies under it
  std::string ca_file;          // the certificates to trust; empty: the system's store
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds read_timeout{30'000};  // the longest silence
  // Each request as a whole, so a trickling server cannot hold a thread for hours.
  std::chrono::milliseconds catalogue_deadline{120'000};
  std::chrono::milliseconds file_deadline{3'600'000};
};

// The service the build names (the CMake options VL_BIBLE_API_PREFIX and
// VL_BIBLE_DOWNLOAD_PREFIX).
BibleCatalogueSite release_bible_catalogue_site();

}  // namespace vl::bible
