// A library picture made small for the page to draw its thumbnail from. The
// page decodes a whole 24-megapixel photo only to shrink it to 320 pixels,
// which takes seconds; a JPEG decoded here at a reduced scale (the decoder's
// DCT scaling) is ready in a fraction of that.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace vl::media {

// The page's thumbnail box: a thumbnail fits inside it, never enlarged.
inline constexpr int kThumbBox = 320;

// The JPEG at `file` turned upright as its Exif orientation says and shrunk
// to the page's thumbnail size for it (inside `box` by `box`, rounded as the
// page rounds), as the bytes of an uncompressed 24-bit BMP file. Nothing for
// a picture that already fits, for any other kind of file, and for a JPEG the
// decoder refuses or warns about: that file is drawn by the page itself, which
// then decides whether it can be used.
std::optional<std::string> reduced_picture(const std::filesystem::path& file, int box = kThumbBox);

}  // namespace vl::media
