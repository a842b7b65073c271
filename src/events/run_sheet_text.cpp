/*
 * Writes an event as plain text: its name and date, then one numbered line per item and, if asked
 * for, the lyrics and slide texts indented beneath. run_sheet_text makes sure that the event
 * exists and then takes titles and subtitles from load_event_items, so the text agrees with the
 * list on screen. song_for loads each song with the transposition chosen for it, and place_chords
 * lines chords up over the words. The chords option has an effect only when lyrics are written
 * too.
 */
#include "events/run_sheet_text.h"

#include <fmt/format.h>

#include "core/text.h"
#include "lyrics/song_load.h"

namespace vl::events {

// Builds both lines side by side in whole characters, not UTF-8 bytes, so an accented letter takes
// one column. With "G" over "Amazing " and "C" over "grace", the chord line is padded from 1 to 8
// before "C" is added, which puts it above the "g".
std::pair<std::string, std::string> place_chords(const lyrics::SlideLine& line) {
  std::u32string chords, words;
  for (const auto& segment : line.segments) {
    if (segment.chord) {
      if (chords.empty() || chords.size() < words.size()) {
        chords.resize(words.size(), U' ');
      } else {
        chords.push_back(U' ');
        words.resize(chords.size(), U' ');
      }
      chords += text::to_chars(*segment.chord);
    }
    words += text::to_chars(segment.text);
  }
  return {text::chars_to_string(chords), text::chars_to_string(words)};
}

namespace {

std::string kind_word(const std::string& kind) {
  static const std::map<std::string, std::string, std::less<>> words = {
      {"song", "Song"},   {"bible", "Bible"}, {"slide", "Text"},  {"clock", "Clock"},
      {"timer", "Timer"}, {"image", "Image"}, {"video", "Video"}, {"audio", "Audio"}};
  auto it = words.find(kind);
  return it == words.end() ? "Item" : it->second;
}

// Takes what follows the last separator: "Timer · Countdown 5:00" gives "Countdown 5:00". The dot
// is more than one byte in UTF-8, so the separator's length is measured, not assumed.
std::optional<std::string> subtitle_detail(const std::string& subtitle) {
  auto at = subtitle.rfind(" \u00b7 ");
  if (at == std::string::npos) return std::nullopt;
  return subtitle.substr(at + std::string(" \u00b7 ").size());
}

std::optional<std::string> song_detail(const lyrics::Song& song) {
  std::string out;
  if (song.key) out = "key " + *song.key;
  if (song.author) out += (out.empty() ? "" : ", ") + *song.author;
  if (out.empty()) return std::nullopt;
  return out;
}

void write_slide_lines(std::string& out, const lyrics::Slide& slide, bool chords) {
  for (const auto& line : slide.lines) {
    // Without chords a blank line is dropped; with chords it is kept, as it may carry chords
    // alone.
    if (!chords) {
      if (!text::is_blank(line.text)) out += "    " + line.text + "\n";
      continue;
    }
    auto [chord_line, words] = place_chords(line);
    // Only the end is trimmed, because the leading spaces hold the chords in place.
    std::string trimmed = text::trim_end(chord_line);
    if (!trimmed.empty()) out += "    " + trimmed + "\n";
    out += "    " + text::trim_end(words) + "\n";
  }
}

void write_song(std::string& out, const lyrics::Song& song, bool chords) {
  out += "\n";
  for (std::size_t i = 0; i < song.slides.size(); ++i) {
    const auto& slide = song.slides[i];
    // An unlabelled slide is numbered by its place among all slides, so the third one is "Slide 3"
    // even if the first two have labels.
    out += "    " + slide.label.value_or(fmt::format("Slide {}", i + 1)) + "\n";
    write_slide_lines(out, slide, chords);
    out += "\n";
  }
}

// Indents each line of the text, blank ones included. An absent or empty body still runs the loop
// once and writes one empty indented line.
void write_body(std::string& out, const std::optional<std::string>& body) {
  out += "\n";
  std::string_view text = body ? std::string_view(*body) : std::string_view();
  for (;;) {
    auto nl = text.find('\n');
    out += "    " + std::string(text.substr(0, nl)) + "\n";
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  out += "\n";
}

// A song that is gone is left out of the text; the library failing is an error.
Result<std::optional<lyrics::Song>> song_for(sqlite::Connection& songs, const ItemView& item,
                                             const TextExportOptions& o) {
  // An item already marked missing is not looked up again.
  if (item.kind != "song" || item.missing || !item.song_id) return std::optional<lyrics::Song>();
  auto it = o.transposes.find(*item.song_id);
  auto song = lyrics::load_song(songs, *item.song_id, 0, it == o.transposes.end() ? 0 : it->second);
  if (!song && song.error().message == sqlite::kNoRows) return std::optional<lyrics::Song>();
  if (!song) return logged(fail(song.error()));
  return std::optional<lyrics::Song>(std::move(*song));
}

}  // namespace

Result<std::string> run_sheet_text(sqlite::Connection& events, sqlite::Connection& songs, BookNameCache& books,
                                   std::int64_t event_id, const TextExportOptions& options) {
  // Only a missing event is the operator's message; the store failing is logged.
  auto st = VL_TRY(logged(events.prepare("SELECT name, date FROM events WHERE id=?")));
  st.bind(1, event_id);
  if (!VL_TRY(logged(st.step()))) return fail("Event not found");
  std::string out = VL_TRY(logged(st.read_text(0))) + "\n";
  if (auto date = VL_TRY(logged(st.read_opt_text(1)))) out += *date + "\n";
  out += "\n";

  auto items = VL_TRY(logged(load_event_items(events, songs, books, event_id)));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    // Loaded even when lyrics are off, since the key and author go into the item's heading line.
    auto song = VL_TRY(song_for(songs, item, options));
    std::optional<std::string> detail;
    // These kinds have a useful detail in their subtitle; a song's subtitle holds its language, so
    // its key and author are used instead.
    if (item.kind == "bible" || item.kind == "clock" || item.kind == "timer") detail = subtitle_detail(item.subtitle);
    if (song) detail = song_detail(*song);
    out += fmt::format("{}. {}: {}", i + 1, kind_word(item.kind), item.title);
    if (detail) out += " (" + *detail + ")";
    out += "\n";
    if (!options.lyrics) continue;
    if (item.kind == "slide") write_body(out, item.body);
    if (song) write_song(out, *song, options.chords);
  }
  // The blocks above end in blank lines; trimming them leaves exactly one line break at the end.
  return text::trim_end(out) + "\n";
}

}  // namespace vl::events
