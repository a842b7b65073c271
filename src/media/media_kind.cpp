/*
 * Compares the start of a file with fixed signatures and returns at the first match. RIFF files
 * and ISO box files are containers, so the four bytes at offset 8 decide what they hold. The
 * helper at() treats a head that is too short as no match, which lets the tests run on short
 * files.
 */
#include "media/media_kind.h"

#include <algorithm>
#include <array>

namespace vl::media {
namespace {

bool at(std::span<const unsigned char> head, std::size_t offset, std::string_view bytes) {
  if (head.size() < offset + bytes.size()) return false;
  // char may be signed; without the cast "\x89" would be negative and never equal the byte 0x89.
  return std::equal(bytes.begin(), bytes.end(), head.begin() + static_cast<std::ptrdiff_t>(offset),
                    [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

// Brands of HEIF and AVIF still pictures and sequences.
constexpr std::array<std::string_view, 12> kHeifBrands = {"heic", "heix", "heim", "heis", "hevc", "hevx",
                                                          "hevm", "hevs", "mif1", "msf1", "avif", "avis"};

// Expects "ftyp" at offset 4 to have been found already. A brand not named here counts as MP4:
// "isom" gives mp4, "heic" gives nothing.
std::optional<MediaKind> iso_box_kind(std::span<const unsigned char> head) {
  if (at(head, 8, "qt")) return MediaKind{"video", "mov"};
  if (at(head, 8, "M4A ") || at(head, 8, "M4B ")) return MediaKind{"audio", "m4a"};
  for (std::string_view brand : kHeifBrands)
    if (at(head, 8, brand)) return std::nullopt;
  return MediaKind{"video", "mp4"};
}

// FF then three more sync bits. Layer bits 00 are reserved in MPEG audio and
// are exactly what ADTS (AAC) puts there.
bool mpeg_audio_frame(std::span<const unsigned char> head) {
  // The mask keeps the two layer bits: FF FB leaves 02 and is MP3, FF F1 leaves 00 and is refused.
  return head.size() >= 2 && head[0] == 0xFF && head[1] >= 0xE0 && (head[1] & 0x06) != 0;
}

}  // namespace

std::optional<MediaKind> detect_media_kind(std::span<const unsigned char> head) {
  head = head.first(std::min(head.size(), kHeadBytes));
  if (at(head, 0, "\x89PNG")) return MediaKind{"image", "png"};
  if (at(head, 0, "\xFF\xD8\xFF")) return MediaKind{"image", "jpg"};
  if (at(head, 0, "GIF8")) return MediaKind{"image", "gif"};
  if (head.size() >= 13 && at(head, 0, "RIFF") && at(head, 8, "WEBP")) return MediaKind{"image", "webp"};
  if (head.size() >= 12 && at(head, 4, "ftyp")) return iso_box_kind(head);
  if (at(head, 0, "ID3")) return MediaKind{"audio", "mp3"};
  if (head.size() >= 2 && head[0] == 0xFF && head[1] >= 0xE0)
    return mpeg_audio_frame(head) ? std::optional(MediaKind{"audio", "mp3"}) : std::nullopt;
  if (at(head, 0, "RIFF") && at(head, 8, "WAVE")) return MediaKind{"audio", "wav"};
  if (at(head, 0, "OggS")) return MediaKind{"audio", "ogg"};
  if (at(head, 0, "fLaC")) return MediaKind{"audio", "flac"};
  if (at(head, 0, "\x1A\x45\xDF\xA3")) return MediaKind{"video", "webm"};
  return std::nullopt;
}

SizeLimit media_size_limit(std::string_view kind) {
  if (kind == "image") return {52'428'800, "50 MB"};
  if (kind == "audio") return {524'288'000, "500 MB"};
  // Reached by every text other than "image" and "audio", not just by "video".
  return {2'147'483'648, "2 GB"};
}

}  // namespace vl::media
