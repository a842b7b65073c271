/*
 * Handles UTF-8 text: decoding and encoding, trimming, normalizing, changing case and shortening.
 * Most loops advance through next_char, which always moves forward and gives U+FFFD for bad bytes,
 * so broken input cannot stall them. Trimming works on views of the caller's text, and the string
 * versions copy the result. ICU supplies normalization and case rules beyond ASCII, and text
 * passed through its strings comes back with invalid bytes replaced.
 */
#include "core/text.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace vl::text {
namespace {

// Length of the white-space character ending at byte `end`, or 0.
std::size_t white_space_before(std::string_view s, std::size_t end) {
  // Needs end to be at least 1.
  auto b = static_cast<unsigned char>(s[end - 1]);
  if (b < 0x80) return is_white_space(b) ? 1 : 0;
  // Steps back over continuation bytes, at most three, to the lead byte. For E3 80 80 with end 3,
  // start moves from 2 to 0 and the length is 3 if the character counts as white space.
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  std::size_t i = start;
  char32_t c = next_char(s, i);
  // The decoded character must stop exactly at end. In C3 A9 80 decoding from C3 stops at 2, not
  // 3, so the stray last byte is not taken for white space.
  return (i == end && is_white_space(c)) ? end - start : 0;
}

icu::UnicodeString to_icu(std::string_view s) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

}  // namespace

// Decodes the character at i and moves i past it; i must be below s.size().
char32_t next_char(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  UChar32 c;
  int32_t pos = static_cast<int32_t>(i);
  U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), pos, static_cast<int32_t>(s.size()), c);
  i = static_cast<std::size_t>(pos);
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

std::u32string to_chars(std::string_view s) {
  std::u32string out;
  // A character takes at least one byte, so the byte count is always enough room.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) out.push_back(next_char(s, i));
  return out;
}

// Each extra byte carries six bits. U+20AC falls in the three-byte range and becomes E2 82 AC.
// Values are not checked, so surrogates are encoded like any other.
std::string chars_to_string(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string_view trim_start_view(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = i;
    // Decoding moves a copy of the position, so i still marks the start of the first character to
    // keep.
    if (!is_white_space(next_char(s, j))) break;
    i = j;
  }
  return s.substr(i);
}

std::string_view trim_end_view(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0) {
    std::size_t n = white_space_before(s, end);
    if (n == 0) break;
    end -= n;
  }
  return s.substr(0, end);
}

std::string_view trim_view(std::string_view s) { return trim_end_view(trim_start_view(s)); }

// Composes characters, so e followed by U+0301 becomes the single U+00E9. If ICU fails, the text
// comes back as it was.
std::string nfc(std::string_view s) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
  icu::UnicodeString u = to_icu(s);
  if (U_FAILURE(status) || !n) return std::string(s);
  if (n->isNormalized(u, status) && U_SUCCESS(status)) {
    std::string out;
    u.toUTF8String(out);  // also repairs invalid UTF-8
    return out;
  }
  // ICU calls do nothing when handed a failed status, so one left by the check above must be
  // cleared.
  status = U_ZERO_ERROR;
  icu::UnicodeString norm = n->normalize(u, status);
  if (U_FAILURE(status)) return std::string(s);
  std::string out;
  norm.toUTF8String(out);
  return out;
}

std::string trim(std::string_view s) { return std::string(trim_view(s)); }

std::string trim_end(std::string_view s) { return std::string(trim_end_view(s)); }

std::string crlf_to_lf(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone one stays. CR CR LF becomes CR LF.
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out.push_back(s[i]);
  }
  return out;
}

std::string clean(std::string_view s) { return nfc(trim(s)); }

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool is_blank(std::string_view s) { return trim_start_view(s).empty(); }

// Works on the whole text, so context counts: a capital sigma ending a word becomes the final
// form. Pure ASCII skips ICU.
std::string lower(std::string_view s) {
  bool ascii = true;
  for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return ascii_lower(s);
  icu::UnicodeString u = to_icu(s);
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::string upper(std::string_view s) {
  icu::UnicodeString u = to_icu(s);
  // The root locale keeps results independent of the system's language. The text can grow: ß
  // becomes SS.
  u.toUpper(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

// Lowers each character without its neighbours, so a capital sigma always gives the ordinary small
// one, unlike lower.
std::string lower_each(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t start = i;
    char32_t c = next_char(s, i);
    if (c < 0x80) {
      out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
      continue;
    }
    if (!u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CHANGES_WHEN_LOWERCASED)) {
      // Copies the original bytes, which also keeps invalid ones as they were.
      out.append(s.substr(start, i - start));
      continue;
    }
    icu::UnicodeString u = to_icu(s.substr(start, i - start));
    u.toLower(icu::Locale::getRoot());
    u.toUTF8String(out);
  }
  return out;
}

// Counts code points, not bytes, so no character is split. With max_chars 2, "abcd" gives "ab…"
// while "ab" stays whole; the ellipsis comes on top of the limit.
std::string excerpt(std::string_view s, std::size_t max_chars) {
  std::size_t end = 0;
  for (std::size_t chars = 0; end < s.size() && chars < max_chars; ++chars) next_char(s, end);
  if (end >= s.size()) return std::string(s);
  return std::string(s.substr(0, end)) + "\u2026";
}

bool is_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    // next_char will not do here: its U+FFFD for bad bytes looks the same as a real U+FFFD in the
    // text.
    UChar32 c;
    int32_t pos = static_cast<int32_t>(i);
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), pos, static_cast<int32_t>(s.size()), c);
    if (c < 0) return false;
    i = static_cast<std::size_t>(pos);
  }
  return true;
}

}  // namespace vl::text
