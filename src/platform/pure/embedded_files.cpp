/*
 * Finds a packed file by binary search and unpacks it into a string. The search is right only
 * while the table stays sorted by key.
 */
#include "platform/pure/embedded_files.h"

#include <brotli/decode.h>

#include <algorithm>

namespace vl {

const EmbeddedFile* find_embedded(std::string_view key) {
  auto files = embedded_files();
  auto it = std::lower_bound(files.begin(), files.end(), key,
                             [](const EmbeddedFile& f, std::string_view k) { return f.key < k; });
  // For an unknown key the search stops at the next larger one, so the key itself must be
  // compared.
  if (it == files.end() || it->key != key) return nullptr;
  return &*it;
}

Result<std::string> unpack(const EmbeddedFile& file) {
  std::string out(file.size, '\0');
  size_t size = out.size();
  auto rc = BrotliDecoderDecompress(file.packed.size(), reinterpret_cast<const uint8_t*>(file.packed.data()), &size,
                                    reinterpret_cast<uint8_t*>(out.data()));
  // `size` now holds the bytes written, which must equal the recorded size.
  if (rc != BROTLI_DECODER_RESULT_SUCCESS || size != file.size)
    return fail("embedded file " + std::string(file.key) + " is damaged");
  return out;
}

}  // namespace vl
