/*
 * Checks which leading bytes are taken as which media kind and extension, and the size limit of
 * each kind. detected() turns the detector's answer into one string, such as image/png, so a whole
 * table of heads can be compared in one loop. File names play no part: the detector is given bytes
 * alone.
 */
#include "media/media_kind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vl::media {
namespace {

using namespace std::string_literals;

// Unsigned, so that a byte such as 0xFF compares as 255 and not as a negative char.
std::vector<unsigned char> bytes(std::string_view s) { return {s.begin(), s.end()}; }

std::string detected(std::string_view head) {
  auto b = bytes(head);
  auto k = detect_media_kind(b);
  return k ? std::string(k->kind) + "/" + std::string(k->ext) : "refused";
}

// A box header: size, "ftyp", then the brand.
std::string ftyp(std::string_view brand) { return std::string("\0\0\0\x18" "ftyp", 8) + std::string(brand); }

TEST(MediaKind, EverySignatureAndEveryLookAlike) {
  struct Case {
    std::string head;
    const char* expected;
  };
  // MP3 frames without a tag are the subtle case. The second byte needs its top three bits set,
  // which 0xDF lacks, and layer bits that are not 00: 0xFB, 0xF3 and 0xE3 pass, while 0xF1 and
  // 0xF9 are refused. The s suffix or an explicit length keeps the zero bytes.
  const Case cases[] = {
      {"\x89PNG\r\n\x1a\n"s, "image/png"},
      {"\xFF\xD8\xFF\xE0"s, "image/jpg"},
      {"\xFF\xD8\xFF"s, "image/jpg"},
      {"GIF89a"s, "image/gif"},
      {"GIF87a"s, "image/gif"},
      {"RIFF\x10\0\0\0WEBPV"s, "image/webp"},
      {std::string("RIFF\x10\0\0\0WEBP", 12), "refused"},  // the WebP test needs 13 bytes
      {ftyp("qt  "), "video/mov"},
      {ftyp("qtxx"), "video/mov"},
      {ftyp("M4A "), "audio/m4a"},
      {ftyp("M4B "), "audio/m4a"},
      {ftyp("isom"), "video/mp4"},
      {ftyp("M4V "), "video/mp4"},
      {ftyp("mp42"), "video/mp4"},
      {ftyp("heic"), "refused"},
      {ftyp("mif1"), "refused"},
      {ftyp("avif"), "refused"},
      {ftyp("avis"), "refused"},
      {std::string("\0\0\0\x18" "ftypiso", 11), "refused"},  // a brand needs all 12 bytes
      {"ID3\x04"s, "audio/mp3"},
      {"\xFF\xFB\x90\x64"s, "audio/mp3"},
      {"\xFF\xF3"s, "audio/mp3"},
      {"\xFF\xE3"s, "audio/mp3"},
      {"\xFF\xF1\x50\x80"s, "refused"},  // AAC in ADTS frames
      {"\xFF\xF9\x50\x80"s, "refused"},
      {"\xFF\xDF"s, "refused"},
      {"\xFF"s, "refused"},
      {"RIFF\x24\0\0\0WAVEfmt "s, "audio/wav"},
      {"OggS\0\x02"s, "audio/ogg"},
      {"fLaC\0\0\0\x22"s, "audio/flac"},
      {"\x1A\x45\xDF\xA3\x9F"s, "video/webm"},
      {"\x89PN"s, "refused"},
      {"<svg xmlns="s, "refused"},
      {"just some text"s, "refused"},
      {""s, "refused"},
  };
  for (const auto& c : cases) EXPECT_EQ(detected(c.head), c.expected) << testing::PrintToString(c.head);
}

TEST(MediaKind, OnlyTheFirstSixteenBytesCount) {
  // Puts a PNG signature at offset 16, where a search through the whole head would still find it.
  std::string head(16, 'x');
  head += "\x89PNG";
  EXPECT_EQ(detected(head), "refused");
}

TEST(MediaKind, LimitsByKind) {
  // Exact byte counts: 50 and 500 times 1024 * 1024, and 2 * 1024 * 1024 * 1024. The texts are the
  // ones quoted in "is larger than" refusals.
  EXPECT_EQ(media_size_limit("image").bytes, 52'428'800u);
  EXPECT_EQ(media_size_limit("image").text, "50 MB");
  EXPECT_EQ(media_size_limit("audio").bytes, 524'288'000u);
  EXPECT_EQ(media_size_limit("audio").text, "500 MB");
  EXPECT_EQ(media_size_limit("video").bytes, 2'147'483'648u);
  EXPECT_EQ(media_size_limit("video").text, "2 GB");
}

}  // namespace
}  // namespace vl::media
