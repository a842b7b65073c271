// A desktop host that drops what commands send it: the benchmarks time the
// back end alone.
#pragma once
#include <filesystem>
#include <string_view>

#include "lib/host.h"

namespace vl::bench {

class NullHost : public Host {
 public:
  void emit(std::string_view, const Json&) override {}
  void emit_to(std::string_view, std::string_view, const Json&) override {}
  Status open_folder(const std::filesystem::path&) override { return {}; }
  Status open_uri(std::string_view) override { return {}; }
};

}  // namespace vl::bench
