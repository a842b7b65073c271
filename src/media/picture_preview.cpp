#include "media/picture_preview.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <cstddef>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace vl::media {
namespace {

// Beyond this the scaled decode would need more memory than the page's own would save.
constexpr std::size_t kMaxScaledPixels = std::size_t(64) << 20;

struct Raster {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // rows top to bottom, 3 bytes a pixel
};

struct Size {
  int width;
  int height;
};

// The page's own arithmetic (thumbSize in js/media.js), so both give the same size.
Size thumb_size(double w, double h, int box) {
  const double scale = std::min({1.0, box / w, box / h});
  return {std::max(1, static_cast<int>(std::floor(w * scale + 0.5))),
          std::max(1, static_cast<int>(std::floor(h * scale + 0.5)))};
}

// The Exif orientation (1 to 8) of the saved APP1 markers; 1 when there is none.
int exif_orientation(const jpeg_decompress_struct& info) {
  for (const jpeg_marker_struct* m = info.marker_list; m; m = m->next) {
    if (m->marker != JPEG_APP0 + 1 || m->data_length < 6 + 8 || std::memcmp(m->data, "Exif\0\0", 6) != 0) continue;
    const unsigned char* t = m->data + 6;
    const std::size_t n = m->data_length - 6;
    const bool big = t[0] == 'M' && t[1] == 'M';
    if (!big && !(t[0] == 'I' && t[1] == 'I')) return 1;
    const auto u16 = [&](std::size_t at) -> std::uint32_t {
      return big ? (t[at] << 8) | t[at + 1] : t[at] | (t[at + 1] << 8);
    };
    const auto u32 = [&](std::size_t at) -> std::uint32_t {
      return big ? (u16(at) << 16) | u16(at + 2) : u16(at) | (u16(at + 2) << 16);
    };
    if (u16(2) != 42) return 1;
    const std::size_t ifd = u32(4);
    if (ifd + 2 > n) return 1;
    for (std::size_t i = 0, count = u16(ifd); i < count; ++i) {
      const std::size_t entry = ifd + 2 + 12 * i;
      if (entry + 12 > n) return 1;
      if (u16(entry) == 0x0112 && u16(entry + 2) == 3) {
        const std::uint32_t value = u16(entry + 8);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
      }
    }
    return 1;
  }
  return 1;
}

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

[[noreturn]] void on_jpeg_error(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
// Warnings (level -1) are counted, as the library's own handler counts them, and nothing is printed.
void on_jpeg_message(j_common_ptr info, int level) {
  if (level < 0) ++info->err->num_warnings;
}

struct Decoded {
  Raster raster;     // as stored, at least `raw` in each direction
  Size raw{};        // the thumbnail's size as stored (before turning)
  int orientation = 1;
};

// Decodes at the smallest scale of eighths that is not below the thumbnail's
// size. False for an error, a warning, a picture that fits already or one too large.
bool decode_scaled(std::FILE* in, int box, Decoded& out) {
  jpeg_decompress_struct info;
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = on_jpeg_error;
  errors.base.emit_message = on_jpeg_message;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, in);
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  // CMYK and YCCK pictures are left to the page, whose decoder knows their inversions.
  const J_COLOR_SPACE stored = info.jpeg_color_space;
  if (stored != JCS_GRAYSCALE && stored != JCS_YCbCr && stored != JCS_RGB) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  out.orientation = exif_orientation(info);
  const bool turned = out.orientation >= 5;
  const double shown_w = turned ? info.image_height : info.image_width;
  const double shown_h = turned ? info.image_width : info.image_height;
  const Size thumb = thumb_size(shown_w, shown_h, box);
  if (thumb.width == shown_w && thumb.height == shown_h) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  out.raw = turned ? Size{thumb.height, thumb.width} : thumb;
  info.out_color_space = JCS_RGB;
  info.scale_denom = 8;
  for (info.scale_num = 1; info.scale_num < 8; ++info.scale_num) {
    jpeg_calc_output_dimensions(&info);
    if (static_cast<int>(info.output_width) >= out.raw.width && static_cast<int>(info.output_height) >= out.raw.height)
      break;
  }
  jpeg_calc_output_dimensions(&info);
  if (std::size_t(info.output_width) * info.output_height > kMaxScaledPixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  out.raster.width = static_cast<int>(info.output_width);
  out.raster.height = static_cast<int>(info.output_height);
  out.raster.rgb.resize(std::size_t(info.output_width) * info.output_height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.raster.rgb.data() + std::size_t(info.output_scanline) * info.output_width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  const bool clean = errors.base.num_warnings == 0;
  jpeg_destroy_decompress(&info);
  return clean;
}

// Each target pixel is the mean of the source pixels it covers (the source is
// at least as large in both directions).
Raster shrink(const Raster& src, Size to) {
  std::vector<int> xs(to.width + 1), ys(to.height + 1);
  for (int x = 0; x <= to.width; ++x) xs[x] = static_cast<int>(std::int64_t(x) * src.width / to.width);
  for (int y = 0; y <= to.height; ++y) ys[y] = static_cast<int>(std::int64_t(y) * src.height / to.height);
  Raster out{to.width, to.height, std::vector<unsigned char>(std::size_t(to.width) * to.height * 3)};
  std::vector<std::uint32_t> sums(std::size_t(to.width) * 3);
  for (int y = 0; y < to.height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int sy = ys[y]; sy < ys[y + 1]; ++sy) {
      const unsigned char* row = src.rgb.data() + std::size_t(sy) * src.width * 3;
      for (int x = 0; x < to.width; ++x) {
        for (int sx = xs[x]; sx < xs[x + 1]; ++sx) {
          for (int c = 0; c < 3; ++c) sums[x * 3 + c] += row[sx * 3 + c];
        }
      }
    }
    const int rows = ys[y + 1] - ys[y];
    for (int x = 0; x < to.width; ++x) {
      const std::uint32_t count = std::uint32_t(rows) * (xs[x + 1] - xs[x]);
      for (int c = 0; c < 3; ++c)
        out.rgb[(std::size_t(y) * to.width + x) * 3 + c] = static_cast<unsigned char>((sums[x * 3 + c] + count / 2) / count);
    }
  }
  return out;
}

// Where the pixel (x, y) of the upright picture is in the stored one.
std::pair<int, int> stored_at(int x, int y, int orientation, int w, int h) {
  switch (orientation) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {y, h - 1 - x};
    case 7: return {w - 1 - y, h - 1 - x};
    case 8: return {w - 1 - y, x};
    default: return {x, y};
  }
}

void put_le(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 24-bit BMP of the stored raster turned upright.
std::string upright_bmp(const Raster& stored, int orientation) {
  const bool turned = orientation >= 5;
  const int w = turned ? stored.height : stored.width;
  const int h = turned ? stored.width : stored.height;
  const std::uint32_t row_bytes = (std::uint32_t(w) * 3 + 3) & ~std::uint32_t(3);
  const std::uint32_t pixels = row_bytes * std::uint32_t(h);
  std::string out;
  out.reserve(54 + pixels);
  out += "BM";
  put_le(out, 54 + pixels, 4);
  put_le(out, 0, 4);
  put_le(out, 54, 4);
  put_le(out, 40, 4);  // the info header: size, width, height (bottom row first), 1 plane, 24 bits
  put_le(out, std::uint32_t(w), 4);
  put_le(out, std::uint32_t(h), 4);
  put_le(out, 1, 2);
  put_le(out, 24, 2);
  put_le(out, 0, 4);  // no compression
  put_le(out, pixels, 4);
  put_le(out, 2835, 4);  // 72 dots an inch
  put_le(out, 2835, 4);
  put_le(out, 0, 4);
  put_le(out, 0, 4);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const auto [sx, sy] = stored_at(x, y, orientation, stored.width, stored.height);
      const unsigned char* p = stored.rgb.data() + (std::size_t(sy) * stored.width + sx) * 3;
      out.push_back(static_cast<char>(p[2]));
      out.push_back(static_cast<char>(p[1]));
      out.push_back(static_cast<char>(p[0]));
    }
    out.append(row_bytes - std::uint32_t(w) * 3, '\0');
  }
  return out;
}

}  // namespace

std::optional<std::string> reduced_picture(const std::filesystem::path& file, int box) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rbe"), &std::fclose);
  if (!in) return std::nullopt;
  unsigned char head[3] = {};
  if (std::fread(head, 1, 3, in.get()) != 3 || head[0] != 0xFF || head[1] != 0xD8 || head[2] != 0xFF) return std::nullopt;
  std::rewind(in.get());
  Decoded decoded;
  if (!decode_scaled(in.get(), box, decoded)) return std::nullopt;
  return upright_bmp(shrink(decoded.raster, decoded.raw), decoded.orientation);
}

}  // namespace vl::media
