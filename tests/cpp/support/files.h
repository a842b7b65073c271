// Reading a whole file in a test; a missing file reads as "".
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vl::testing {

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vl::testing
