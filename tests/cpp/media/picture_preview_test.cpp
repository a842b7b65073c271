/*
 * Checks the reduced preview that reduced_picture makes of a JPEG file. Each test paints a picture
 * in memory with jpeg(), writes it to a temporary folder and passes the path on; the answer is
 * either the bytes of a 24-bit BMP that fits within 320 by 320, or nothing. read_bmp checks the
 * header and size of those bytes, and Bmp::at then samples single pixels. Nothing is the expected
 * answer for pictures that already fit and for input that cannot be decoded here.
 */
#include "media/picture_preview.h"

#include <gtest/gtest.h>
#include <unistd.h>

// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <cstddef>
#include <jpeglib.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Rgb = std::array<int, 3>;
using Paint = std::function<Rgb(int x, int y)>;

// The bytes of a JPEG of w by h painted by `paint`, in `space` (RGB, grey or
// CMYK), with an Exif orientation when one is given.
std::string jpeg(int w, int h, const Paint& paint, J_COLOR_SPACE space = JCS_RGB, int orientation = 0) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error handler has to be in place before jpeg_create_compress, which may already report
  // through it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  const int channels = space == JCS_CMYK ? 4 : space == JCS_GRAYSCALE ? 1 : 3;
  info.image_width = w;
  info.image_height = h;
  info.input_components = channels;
  info.in_color_space = space;
  // The defaults are derived from in_color_space, so the colour space must be set before this
  // call.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  if (orientation) {
    // Big-endian TIFF: one IFD entry, the orientation as a SHORT.
    const unsigned char exif[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1,
                                  0, static_cast<unsigned char>(orientation), 0, 0, 0, 0, 0, 0};
    // libjpeg accepts extra markers only after jpeg_start_compress and before the first scanline.
    jpeg_write_marker(&info, JPEG_APP0 + 1, exif, sizeof exif);
  }
  std::vector<unsigned char> row(std::size_t(w) * channels);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = paint(x, static_cast<int>(info.next_scanline));
      if (channels == 1) row[x] = static_cast<unsigned char>(c[0]);
      // For CMYK the fourth channel is 0. The loop does nothing for grey, whose single byte was
      // set above.
      for (int k = 0; k < channels && channels > 1; ++k) row[x * channels + k] = static_cast<unsigned char>(k < 3 ? c[k] : 0);
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // jpeg_mem_dest allocated the buffer with malloc, and destroying the compressor does not release
  // it, so it is copied here and then freed by hand.
  std::string out(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return out;
}

// Three different channel values, so swapped red and blue would be noticed.
Rgb solid(int, int) { return {200, 100, 50}; }

// A decoded view of a BMP whose pixels start after 54 header bytes. Rows are stored from the
// bottom up, and each pixel as blue, green, red.
struct Bmp {
  int width = 0;
  int height = 0;
  std::string bytes;
  Rgb at(int x, int y) const {
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes up 16.
    const int row = (width * 3 + 3) & ~3;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 54 + std::size_t(height - 1 - y) * row + x * 3;
    return {p[2], p[1], p[0]};
  }
};

// Reads the little-endian header fields: the total size at 2, the width at 18 and the height at
// 22. The size check also proves there are three bytes per pixel and no palette.
Bmp read_bmp(const std::string& bytes) {
  const auto u32 = [&](std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    return int(p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24));
  };
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  Bmp bmp{u32(18), u32(22), bytes};
  EXPECT_EQ(u32(2), static_cast<int>(bytes.size()));
  EXPECT_EQ(bytes.size(), 54 + std::size_t((bmp.width * 3 + 3) & ~3) * bmp.height);
  return bmp;
}

// JPEG is lossy and shrinking rounds, so each channel may be off by up to 6.
void expect_near(Rgb got, Rgb want, const std::string& what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 6) << what << " channel " << c;
}

class PicturePreview : public ::testing::Test {
 protected:
  // The process id keeps test processes that run at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("vl-preview-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  fs::path write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  }
};

TEST_F(PicturePreview, ShrinksToThePagesThumbnailSizeAndKeepsTheColours) {
  struct Case {
    int w, h, orientation;
    int want_w, want_h;
  };
  // The longer upright side becomes 320 and the other follows. For 641 by 481 that is 481 * 320 /
  // 641 = 240.12, so 240.
  const Case cases[] = {
      {2400, 1600, 0, 320, 213},  // the page rounds 213.33 down
      {4000, 3000, 1, 320, 240},
      {300, 2400, 0, 40, 320},    // tall: the height is the limit
      {4000, 3000, 6, 240, 320},  // stored on its side: the upright size counts
      {3000, 4000, 8, 320, 240},
      {641, 481, 0, 320, 240},    // just over: decoded at a larger scale, still not below the size
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " o" + std::to_string(c.orientation);
    auto out = vl::media::reduced_picture(write("p.jpg", jpeg(c.w, c.h, solid, JCS_RGB, c.orientation)));
    ASSERT_TRUE(out) << what;
    const Bmp bmp = read_bmp(*out);
    EXPECT_EQ(bmp.width, c.want_w) << what;
    EXPECT_EQ(bmp.height, c.want_h) << what;
    expect_near(bmp.at(bmp.width / 2, bmp.height / 2), solid(0, 0), what);
    // The last pixel of the last row shows that the picture is filled right to its edge.
    expect_near(bmp.at(bmp.width - 1, bmp.height - 1), solid(0, 0), what);
  }
}

TEST_F(PicturePreview, TurnsThePictureUprightForEveryOrientation) {
  // Red in the stored picture's top left quarter, blue elsewhere.
  const Paint marked = [](int x, int y) { return x < 400 && y < 200 ? Rgb{255, 0, 0} : Rgb{0, 0, 255}; };
  enum Corner { TopLeft, TopRight, BottomRight, BottomLeft };
  // Where the stored top left corner ends up, indexed by orientation minus one; orientation 6, a
  // quarter turn clockwise, moves it to the top right. The enum runs clockwise, and the corners
  // array below must keep that order.
  const Corner red_at[] = {TopLeft, TopRight, BottomRight, BottomLeft, TopLeft, TopRight, BottomRight, BottomLeft};
  for (int orientation = 1; orientation <= 8; ++orientation) {
    const std::string what = "orientation " + std::to_string(orientation);
    auto out = vl::media::reduced_picture(write("o.jpg", jpeg(800, 400, marked, JCS_RGB, orientation)));
    ASSERT_TRUE(out) << what;
    const Bmp bmp = read_bmp(*out);
    // Orientations 5 to 8 swap the sides, so 800 by 400 becomes 400 by 800 and shrinks to 160 by
    // 320.
    EXPECT_EQ(bmp.width, orientation >= 5 ? 160 : 320) << what;
    EXPECT_EQ(bmp.height, orientation >= 5 ? 320 : 160) << what;
    // Ten pixels in from the edges lies well inside each quarter, away from the blurred border
    // between the colours.
    const int l = 10, t = 10, r = bmp.width - 11, b = bmp.height - 11;
    const std::pair<int, int> corners[] = {{l, t}, {r, t}, {r, b}, {l, b}};
    for (int corner = 0; corner < 4; ++corner) {
      const Rgb want = corner == red_at[orientation - 1] ? Rgb{255, 0, 0} : Rgb{0, 0, 255};
      expect_near(bmp.at(corners[corner].first, corners[corner].second), want, what + " corner " + std::to_string(corner));
    }
  }
}

TEST_F(PicturePreview, GreyPicturesComeOutGrey) {
  auto out = vl::media::reduced_picture(write("g.jpg", jpeg(800, 600, [](int, int) { return Rgb{90, 90, 90}; }, JCS_GRAYSCALE)));
  ASSERT_TRUE(out);
  const Bmp bmp = read_bmp(*out);
  EXPECT_EQ(bmp.width, 320);
  EXPECT_EQ(bmp.height, 240);
  expect_near(bmp.at(100, 100), {90, 90, 90}, "grey");
}

// Whatever cannot be shrunk here goes to the page as it is, which decides.
TEST_F(PicturePreview, LeavesEverythingElseToThePage) {
  const std::string whole = jpeg(1600, 1200, solid);
  // A side of exactly 320 already fits, and a small picture is not even turned upright. The one
  // cut short has an intact header, so the missing data only shows while decoding; libjpeg by
  // itself merely warns about that and fills in the rest.
  const std::pair<std::string, std::string> cases[] = {
      {"fits already", jpeg(320, 200, solid)},
      {"small", jpeg(200, 100, solid, JCS_RGB, 6)},
      {"cut short", whole.substr(0, whole.size() / 2)},
      {"CMYK", jpeg(800, 600, solid, JCS_CMYK)},
      {"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + std::string(200, 'x')},
      {"only the start marker", "\xFF\xD8\xFF"},
      {"empty", ""},
  };
  for (const auto& [what, bytes] : cases) EXPECT_FALSE(vl::media::reduced_picture(write("x.jpg", bytes))) << what;
  EXPECT_FALSE(vl::media::reduced_picture(dir / "missing.jpg"));
}

}  // namespace
