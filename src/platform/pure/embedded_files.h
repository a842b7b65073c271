// The front-end files packed into the program at build time (see pack/pack_web.cpp).
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace vl {

struct EmbeddedFile {
  std::string_view key;     // "/" + path below web/, e.g. "/js/main.js"
  std::string_view packed;  // Brotli-compressed bytes
  std::size_t size;         // unpacked size
};

// Sorted by key.
std::span<const EmbeddedFile> embedded_files();

// nullptr when no file has that key.
const EmbeddedFile* find_embedded(std::string_view key);

Result<std::string> unpack(const EmbeddedFile& file);

}  // namespace vl
