/*
 * Cleans OSIS markup and reads book titles from it by scanning for tags, without building a tree.
 * All three public functions step through the text with read_tag, which never fails: an unclosed
 * tag simply runs to the end. drop_notes removes notes and mends the spacing, drop_preverse cuts
 * out marked sections, and book_titles picks names from milestones in an introduction.
 */
#include "bible-data/osis_text.h"

#include <array>

#include "core/text.h"

namespace vl::bible_data {
namespace {

// Name and attributes are views into the scanned text, so a tag must not outlive it.
struct Tag {
  std::string_view name;
  std::string_view attributes;
  bool closing = false;
  bool self_closing = false;
  std::size_t end = 0;  // just past '>'
};

// Reads the tag that starts at s[at] == '<'; an unclosed tag runs to the end.
Tag read_tag(std::string_view s, std::size_t at) {
  Tag t;
  std::size_t close = s.find('>', at);
  t.end = close == std::string_view::npos ? s.size() : close + 1;
  std::string_view body = s.substr(at + 1, t.end - at - 1);
  // For "<div/>" the body starts as "div/>"; the bracket goes first, then the slash, leaving "div"
  // marked as self-closing. The bracket is missing only in an unclosed tag.
  if (!body.empty() && body.back() == '>') body.remove_suffix(1);
  if (!body.empty() && body.back() == '/') {
    t.self_closing = true;
    body.remove_suffix(1);
  }
  if (!body.empty() && body.front() == '/') {
    t.closing = true;
    body.remove_prefix(1);
  }
  std::size_t name_end = body.find_first_of(" \t\n\r");
  t.name = body.substr(0, name_end);
  if (name_end != std::string_view::npos) t.attributes = body.substr(name_end);
  return t;
}

// Works in a single pass, so "&amp;lt;" becomes "&lt;" and is not decoded again. Unknown entities
// are copied as they are.
std::string unescape(std::string_view v) {
  static constexpr std::array<std::pair<std::string_view, char>, 5> kEntities{
      {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}}};
  std::string out;
  for (std::size_t i = 0; i < v.size();) {
    bool replaced = false;
    if (v[i] == '&')
      for (auto [entity, c] : kEntities)
        if (v.substr(i, entity.size()) == entity) {
          out += c;
          i += entity.size();
          replaced = true;
          break;
        }
    if (!replaced) out += v[i++];
  }
  return out;
}

std::optional<std::string> attribute(const Tag& t, std::string_view key) {
  std::string_view a = t.attributes;
  for (std::size_t pos = 0; (pos = a.find(key, pos)) != std::string_view::npos; pos += key.size()) {
    // The key must begin a word and be followed by an equals sign and a double quote. This keeps a
    // search for "n" from stopping at the letter inside another name or value.
    bool starts_word = pos == 0 || a[pos - 1] == ' ' || a[pos - 1] == '\t' || a[pos - 1] == '\n';
    std::size_t eq = pos + key.size();
    if (!starts_word || a.substr(eq, 2) != "=\"") continue;
    std::size_t close = a.find('"', eq + 2);
    if (close == std::string_view::npos) return std::nullopt;
    return unescape(a.substr(eq + 2, close - eq - 2));
  }
  return std::nullopt;
}

bool is_note_start(const Tag& t) { return t.name == "note" && !t.closing; }

// Just past the note that starts with this tag (its closing tag included).
std::size_t note_end(std::string_view s, const Tag& start) {
  if (start.self_closing) return start.end;
  std::size_t close = s.find("</note>", start.end);
  // The note ends at the first closing tag, whose length is 7. An unclosed note takes the rest of
  // the text with it.
  return close == std::string_view::npos ? s.size() : close + 7;
}

// The first character of text at or after `at`, skipping markup and notes; 0 at the end.
char32_t next_visible(std::string_view s, std::size_t at) {
  while (at < s.size()) {
    if (s[at] != '<') return text::next_char(s, at);
    Tag t = read_tag(s, at);
    at = is_note_start(t) ? note_end(s, t) : t.end;
  }
  return 0;
}

// Dashes, hyphen and slash are in both lists, so no space is added on either side of them.
constexpr std::u32string_view kOpeners = U"([{\u201C\u2018\u00AB\u2014\u2013-/";
constexpr std::u32string_view kClosers = U")]}.,;:!?'\u201D\u2019\u00BB\u2014\u2013-/\u2026";

bool needs_space(char32_t before, char32_t after) {
  // Zero stands for the start or end of the text, where no space is wanted.
  if (before == 0 || after == 0 || text::is_white_space(before) || text::is_white_space(after)) return false;
  return kOpeners.find(before) == std::u32string_view::npos && kClosers.find(after) == std::u32string_view::npos;
}

}  // namespace

std::string drop_notes(std::string_view osis) {
  std::string out;
  out.reserve(osis.size());
  char32_t last_visible = 0;
  for (std::size_t i = 0; i < osis.size();) {
    if (osis[i] == '<') {
      Tag t = read_tag(osis, i);
      if (is_note_start(t)) {
        i = note_end(osis, t);
        // Removing a note can join two words: "light<note>x</note>and" becomes "light and". Before
        // a comma nothing is added. Remembering the space keeps a second note right behind the
        // first from adding another.
        if (needs_space(last_visible, next_visible(osis, i))) {
          out += ' ';
          last_visible = U' ';
        }
      } else {
        // Other tags are copied whole and leave last_visible alone, so markup between a word and a
        // note does not affect the spacing.
        out.append(osis.substr(i, t.end - i));
        i = t.end;
      }
      continue;
    }
    std::size_t start = i;
    // next_char moves i past one whole character, which may be several bytes, and the line below
    // copies exactly those.
    last_visible = text::next_char(osis, i);
    out.append(osis.substr(start, i - start));
  }
  return out;
}

std::string drop_preverse(std::string_view osis) {
  std::string out;
  out.reserve(osis.size());
  // Everything before this offset has been either copied to the output or dropped.
  std::size_t copied = 0;
  for (std::size_t i = osis.find('<'); i != std::string_view::npos; i = osis.find('<', i)) {
    Tag t = read_tag(osis, i);
    // A section opens with a div carrying an sID and closes with another carrying the same value
    // as eID. Both must have the x-preverse subtype.
    auto id = t.name == "div" && attribute(t, "subType") == "x-preverse" ? attribute(t, "sID") : std::nullopt;
    if (!id) {
      i = t.end;
      continue;
    }
    out.append(osis.substr(copied, i - copied));
    // Assumes the section has no end, which drops the rest of the text; finding the matching end
    // marker below moves this back to just after it.
    copied = osis.size();
    for (std::size_t j = osis.find('<', t.end); j != std::string_view::npos; j = osis.find('<', j)) {
      Tag e = read_tag(osis, j);
      j = e.end;
      if (e.name == "div" && attribute(e, "subType") == "x-preverse" && attribute(e, "eID") == id) {
        copied = e.end;
        break;
      }
    }
    i = copied;
  }
  if (copied < osis.size()) out.append(osis.substr(copied));
  return out;
}

BookTitles book_titles(std::string_view intro, std::string_view osis_book) {
  BookTitles titles;
  std::optional<std::string> running_head;
  bool inside = false;
  for (std::size_t i = intro.find('<'); i != std::string_view::npos; i = intro.find('<', i)) {
    Tag t = read_tag(intro, i);
    i = t.end;
    if (t.closing) continue;
    if (t.name == "div" && attribute(t, "type") == "book" && !attribute(t, "eID")) {
      // A second book start means the wanted book's part is over, so titles of the next book are
      // not picked up.
      if (inside) break;
      inside = attribute(t, "osisID") == osis_book;
      continue;
    }
    if (!inside || t.name != "milestone") continue;
    auto type = attribute(t, "type");
    auto value = attribute(t, "n");
    if (!type || !value || text::is_blank(*value)) continue;
    // The first usable value of each kind wins; later ones are ignored.
    if (*type == "x-usfm-toc2" && !titles.short_name) titles.short_name = text::clean(*value);
    else if (*type == "x-usfm-h" && !running_head) running_head = text::clean(*value);
    else if (*type == "x-usfm-toc1" && !titles.long_name) titles.long_name = text::clean(*value);
  }
  // Decided after the scan, because the preferred short name may come after the running head.
  if (!titles.short_name) titles.short_name = running_head;
  return titles;
}

}  // namespace vl::bible_data
