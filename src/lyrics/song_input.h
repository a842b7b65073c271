// Stanza cards into lyric text, and the cleaning of the song record the editor sends.
#pragma once
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace vl::lyrics {

struct StanzaInput {
  std::optional<std::string> label;
  std::optional<std::string> key;
  std::string lyrics;
  std::optional<std::string> translit;
};

struct SongInput {
  std::string title;
  std::string lang;
  std::string body;
  std::optional<std::vector<StanzaInput>> stanzas;  // replaces body when present
  std::optional<std::string> author;
  std::optional<std::string> key;
};

// A song ready to be stored.
struct SongFields {
  std::string title;
  std::string lang;
  std::string body;
  std::optional<std::string> author;
  std::optional<std::string> key;
};

// Far more than any song's words, chords and transliteration; a pasted text
// beyond it would only slow every parse, index and list of the song down.
inline constexpr std::size_t kMaxSongBytes = 256 * 1024;
inline constexpr std::string_view kSongTooLong = "The song is too long: a song holds at most 256 KB of text.";
// fail(kSongTooLong) when the texts together are longer than kMaxSongBytes.
Status check_song_size(std::initializer_list<std::string_view> texts);

std::string compose_song_body(const std::vector<StanzaInput>& stanzas);

// Validates and cleans; the error is kSongTooLong, "Title is required",
// "Lyrics are required" or "Choose a language".
Result<SongFields> song_from_input(const SongInput& input);

// What the full-text index holds for a body: each slide's text and transliteration.
std::string build_search_text(std::string_view body);

// A language code as stored: 2 to 8 of "a"-"z" and "-".
bool is_valid_lang(std::string_view lang);
// Trim, then ASCII lower case (no NFC).
std::string clean_lang(std::string_view lang);

}  // namespace vl::lyrics

namespace vl {
template <> struct JsonReader<lyrics::StanzaInput> { static Result<lyrics::StanzaInput> read(const Json& v); };
template <> struct JsonReader<lyrics::SongInput> { static Result<lyrics::SongInput> read(const Json& v); };
}  // namespace vl
