/*
 * Turns a song sent as JSON into checked fields ready to be stored, and a song body into the text
 * to be indexed. The JsonReader specialisations fill a SongInput; song_from_input then takes its
 * body, or has compose_song_body write one from the stanzas in the notation parse_lyrics reads.
 * Size is checked before any normalisation, and required fields after trimming, so white space
 * alone counts as missing. Nothing is shared between calls, and the first error ends the work.
 */
#include "lyrics/song_input.h"

#include <array>

#include "core/text.h"
#include "lyrics/lyric_parser.h"

namespace vl::lyrics {
namespace {

// Lines cut at line feeds, trailing white space removed, blank ones dropped.
std::vector<std::string_view> kept_lines(std::string_view s) {
  std::vector<std::string_view> out;
  for_each_line(s, [&](std::string_view line) {
    std::string_view t = text::trim_end_view(line);
    if (!t.empty()) out.push_back(t);
  });
  return out;
}

// The length test keeps numbered labels such as "Verse 2" out; they are written as given.
bool is_verse_label(std::string_view label) { return label.size() == 5 && text::ascii_lower(label) == "verse"; }

void append_line(std::string& out, std::string_view line) {
  if (!out.empty()) out.push_back('\n');
  out.append(line);
}

}  // namespace

std::string compose_song_body(const std::vector<StanzaInput>& stanzas) {
  std::string out;
  // Counts bare "Verse" labels only: Verse, Chorus, Verse become "#Verse 1", "#Chorus", "#Verse
  // 2".
  int verse = 0;
  for (const auto& st : stanzas) {
    std::vector<std::string_view> lyric = kept_lines(st.lyrics);
    // Dropped with its label and transliteration before the counter moves, so an empty card leaves
    // no gap in the verse numbers.
    if (lyric.empty()) continue;
    std::string part;
    std::string_view label = st.label ? text::trim_view(*st.label) : std::string_view();
    if (!label.empty()) {
      std::string header = is_verse_label(label) ? "#Verse " + std::to_string(++verse) : "#" + std::string(label);
      // A hotkey is written only as part of a header, so a stanza without a label loses its key.
      std::string_view key = st.key ? text::trim_view(*st.key) : std::string_view();
      // The parser reads a hotkey after the last "@": a name that holds one
      // ends with an empty hotkey, so the whole name comes back.
      if (!key.empty()) header.append(" @").append(key);
      else if (label.find('@') != std::string_view::npos) header.append(" @");
      append_line(part, header);
    }
    for (auto l : lyric) append_line(part, l);
    if (st.translit) {
      // Marks already typed are removed before one is added: "~~ la" and "la" both become "~ la".
      for (std::string_view l : kept_lines(*st.translit)) {
        while (l.starts_with('~')) l.remove_prefix(1);
        append_line(part, "~ " + std::string(text::trim_view(l)));
      }
    }
    if (!out.empty()) out.append("\n\n");
    out.append(part);
  }
  return out;
}

bool is_valid_lang(std::string_view lang) {
  if (lang.size() < 2 || lang.size() > 8) return false;
  for (char c : lang)
    if (!((c >= 'a' && c <= 'z') || c == '-')) return false;
  return true;
}

// Letters outside ASCII pass through unchanged and are then refused by is_valid_lang.
std::string clean_lang(std::string_view lang) { return text::ascii_lower(text::trim_view(lang)); }

Status check_song_size(std::initializer_list<std::string_view> texts) {
  std::size_t bytes = 0;
  for (auto t : texts) bytes += t.size();
  // Bytes, not characters, are counted, and a total of exactly kMaxSongBytes passes.
  if (bytes > kMaxSongBytes) return fail(std::string(kSongTooLong));
  return {};
}

Result<SongFields> song_from_input(const SongInput& input) {
  SongFields f;
  // When stanzas are present, even as an empty list, body is ignored, for the size check too.
  std::string source = input.stanzas ? compose_song_body(*input.stanzas) : input.body;
  VL_CHECK(check_song_size({source, input.title, input.author.value_or(""), input.key.value_or("")}));
  f.title = text::nfc(text::trim_view(input.title));
  f.body = text::nfc(text::trim_view(text::crlf_to_lf(source)));
  f.lang = clean_lang(input.lang);
  // With several fields wrong, the order of these tests decides which message is returned.
  if (f.title.empty()) return fail("Title is required");
  if (f.body.empty()) return fail("Lyrics are required");
  // Upper-case letters are already lowered, so only a-z and "-" pass.
  if (!is_valid_lang(f.lang)) return fail("Choose a language");
  auto optional_clean = [](const std::optional<std::string>& v) -> std::optional<std::string> {
    if (!v) return std::nullopt;
    std::string c = text::nfc(text::trim_view(*v));
    // Blank and missing values are both stored as no value, so readers have one case to handle.
    if (c.empty()) return std::nullopt;
    return c;
  };
  f.author = optional_clean(input.author);
  f.key = optional_clean(input.key);
  return f;
}

std::string build_search_text(std::string_view body) {
  std::string out;
  // A flag rather than a test for empty output, so that a first slide with empty text still gets
  // its separator.
  bool first = true;
  for (const Slide& s : parse_lyrics(body)) {
    if (!first) out.append("\n\n");
    first = false;
    out.append(s.text);
    if (s.translit) out.append("\n").append(*s.translit);
  }
  return out;
}

}  // namespace vl::lyrics

namespace vl {
namespace {

// Reads a record given as an object or as an array of its values in declaration
// order. Each field reader gets the value (or nullptr when missing) and the name.
template <std::size_t N, class Fn>
Status read_record(const Json& v, const std::array<std::string_view, N>& names, Fn&& field) {
  // Fields are looked up by name, so unknown members of an object are ignored.
  if (v.is_object()) {
    for (std::size_t i = 0; i < N; ++i) {
      auto it = v.find(names[i]);
      VL_CHECK(field(i, it == v.end() ? nullptr : &*it));
    }
    return {};
  }
  if (v.is_array()) {
    if (v.size() > N)
      return fail("invalid length " + std::to_string(v.size()) + ", expected at most " + std::to_string(N) +
                  " elements");
    // A shorter array is accepted and its tail counts as missing: ["A", "en"] gives the first two
    // fields and nullptr for the rest.
    for (std::size_t i = 0; i < N; ++i) VL_CHECK(field(i, i < v.size() ? &v[i] : nullptr));
    return {};
  }
  return fail("invalid type: " + std::string(v.type_name()) + ", expected a map");
}

// For an optional, missing and null both clear it and required has no effect. For other types null
// is always refused, while a missing value fails only when required and otherwise keeps the
// default.
template <class T>
Status read_into(T& out, const Json* v, std::string_view name, bool required) {
  if (!v || v->is_null()) {
    if constexpr (requires { out.reset(); }) {
      out.reset();
      return {};
    } else {
      if (required || v) {
        if (v) return fail(std::string(name) + ": invalid type: null, expected a string");
        return fail("missing field `" + std::string(name) + "`");
      }
      return {};
    }
  }
  auto r = JsonReader<T>::read(*v);
  // The field name is put in front at each level, so an error inside a stanza also names the
  // stanzas field.
  if (!r) return fail(std::string(name) + ": " + r.error().message);
  out = std::move(*r);
  return {};
}

}  // namespace

Result<lyrics::StanzaInput> JsonReader<lyrics::StanzaInput>::read(const Json& v) {
  // The order is the array form's order and also ties each name to its case number below, so the
  // two must change together.
  static constexpr std::array<std::string_view, 4> kNames = {"label", "key", "lyrics", "translit"};
  lyrics::StanzaInput s;
  VL_CHECK(read_record(v, kNames, [&](std::size_t i, const Json* f) -> Status {
    switch (i) {
      case 0: return read_into(s.label, f, kNames[i], false);
      case 1: return read_into(s.key, f, kNames[i], false);
      case 2: return read_into(s.lyrics, f, kNames[i], true);
      default: return read_into(s.translit, f, kNames[i], false);
    }
  }));
  return s;
}

Result<lyrics::SongInput> JsonReader<lyrics::SongInput>::read(const Json& v) {
  static constexpr std::array<std::string_view, 6> kNames = {"title", "lang", "body", "stanzas", "author", "key"};
  lyrics::SongInput s;
  VL_CHECK(read_record(v, kNames, [&](std::size_t i, const Json* f) -> Status {
    switch (i) {
      case 0: return read_into(s.title, f, kNames[i], true);
      case 1: return read_into(s.lang, f, kNames[i], true);
      case 2: return read_into(s.body, f, kNames[i], false);  // missing: empty; null: refused
      case 3: return read_into(s.stanzas, f, kNames[i], false);
      case 4: return read_into(s.author, f, kNames[i], false);
      default: return read_into(s.key, f, kNames[i], false);
    }
  }));
  return s;
}

}  // namespace vl
