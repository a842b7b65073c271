// What a file is, decided by its first bytes (never by its name), and how large
// each kind may be.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vl::media {

// How many bytes of a file's start the content test reads.
inline constexpr std::size_t kHeadBytes = 16;

// Every extension a library file can have.
inline constexpr std::string_view kLibraryExtensions[] = {"png", "jpg", "gif", "webp", "mov", "mp4",
                                                          "m4a", "mp3", "wav", "ogg", "flac", "webm"};

struct MediaKind {
  std::string_view kind;  // "image", "video" or "audio"
  std::string_view ext;   // of the library file, lower case
};

// The kind of a file from the bytes read at its start (up to kHeadBytes).
// Absent for anything else, also for look-alikes that are none of the
// supported formats: HEIF/AVIF pictures in an MP4-style box, and AAC in ADTS
// frames, whose sync word resembles an MP3 frame's.
std::optional<MediaKind> detect_media_kind(std::span<const unsigned char> head);

struct SizeLimit {
  std::uint64_t bytes;   // the largest size allowed
  std::string_view text;  // as messages name it: "50 MB"
};

// The limit of "image", "video" or "audio".
SizeLimit media_size_limit(std::string_view kind);

}  // namespace vl::media
