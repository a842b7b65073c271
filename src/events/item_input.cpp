/*
 * Turns the JSON of one item into an ItemInput and decides whether it may be stored. The
 * JsonReader settles only the types of the fields; validate_item then applies the rules of the
 * item's kind and fills in or tidies some values, and check_item_media compares a media item with
 * its library row. The commands call them in that order, and the first broken rule ends the work
 * with a message for the operator. Fields that do not belong to the item's kind are mostly passed
 * on unchecked.
 */
#include "events/item_input.h"

#include "core/text.h"

namespace vl::events {

bool parse_hh_mm(const std::optional<std::string>& text) {
  // The length test comes first because the indexing here and in the lambda relies on exactly five
  // characters.
  if (!text || text->size() != 5 || (*text)[2] != ':') return false;
  auto two = [&](std::size_t at) -> int {
    char a = (*text)[at], b = (*text)[at + 1];
    // 100 lies above both limits below, so a non-digit fails as an hour and as a minute alike:
    // "1a:30" gives 100 and is refused, as is "24:00", while "00:00" passes.
    if (a < '0' || a > '9' || b < '0' || b > '9') return 100;
    return (a - '0') * 10 + (b - '0');
  };
  return two(0) < 24 && two(3) < 60;
}

namespace {

Status check_bible(const ItemInput& item) {
  if (!item.translations || item.translations->empty() || item.translations->size() > 3) {
    return fail("Choose one to three Bible versions.");
  }
  for (const auto& version : *item.translations) {
    // The versions are stored as one comma-separated string, so a name with a comma in it would
    // come back as two versions.
    if (version.find(',') != std::string::npos || text::is_blank(version)) return fail("Invalid Bible version.");
  }
  if (!item.book || item.book->empty()) return fail("Choose a book.");
  if (!item.chapter || *item.chapter < 1) return fail("Choose a chapter.");
  // No verses means the whole chapter and a first verse alone means just that verse. A range may
  // start and end on the same verse, but 18 to 16 is refused, and so is a last verse without a
  // first.
  if (item.verse_start) {
    if (*item.verse_start < 1) return fail("Verse numbers start at 1.");
    if (item.verse_end && *item.verse_end < *item.verse_start) return fail("The last verse comes before the first.");
  } else if (item.verse_end) {
    return fail("Give the first verse too.");
  }
  return ok();
}

// Changes the item in place, so the trimmed text and lowercased language are what gets stored.
// Trimming comes before the empty test, so a body of spaces alone is refused.
Status normalize_slide(ItemInput& item) {
  std::string body = text::nfc(text::trim_view(text::crlf_to_lf(item.body.value_or(""))));
  if (body.empty()) return fail("Type the text for the slide.");
  item.body = std::move(body);
  // value_or makes a temporary string here, so the trimmed view has to be used up within this same
  // statement.
  std::string lang = text::ascii_lower(text::trim_view(item.lang.value_or("en")));
  // The length is measured after trimming and lowercasing: " PT-BR " becomes "pt-br", five
  // characters, and passes; "e" is too short, and a digit fails the loop below.
  bool letters = lang.size() >= 2 && lang.size() <= 8;
  for (char c : lang) letters = letters && ((c >= 'a' && c <= 'z') || c == '-');
  if (!letters) return fail("Choose a language.");
  item.lang = std::move(lang);
  return ok();
}

// Looks only at the field its mode uses, so a leftover duration on an "until" timer is neither
// checked nor cleared. Both ends of the range count: 1 and 86400 seconds are accepted.
Status check_timer(const ItemInput& item) {
  const std::string mode = item.timer_mode.value_or("");
  if (mode == "up") return ok();
  if (mode == "until") {
    if (!parse_hh_mm(item.target_time)) return fail("Enter the time as HH:MM, for example 10:30.");
    return ok();
  }
  if (mode == "down") {
    if (!item.duration_secs || *item.duration_secs < 1 || *item.duration_secs > 86400) {
      return fail("Set a time between 1 second and 24 hours.");
    }
    return ok();
  }
  return fail("Choose a timer type.");
}

bool is_media_kind(const std::string& kind) { return kind == "image" || kind == "video" || kind == "audio"; }

}  // namespace

Result<ItemInput> validate_item(ItemInput item) {
  // Counts bytes of the raw title and body together, before any trimming, so oversized text is
  // turned away before the normalising work. Exactly 262144 bytes still pass.
  if (item.title.value_or("").size() + item.body.value_or("").size() > kMaxItemTextBytes) return fail(kItemTooLong);
  if (item.title) {
    std::string title = text::nfc(text::trim_view(*item.title));
    // A blank title becomes absent, not empty: the list falls back to a generated title only when
    // there is no custom one.
    item.title = title.empty() ? std::nullopt : std::optional(std::move(title));
  }
  const std::string& kind = item.kind;
  if (kind == "song") {
    if (!item.song_id) return fail("Choose a song.");
  } else if (kind == "bible") {
    VL_CHECK(check_bible(item));
  } else if (kind == "slide") {
    VL_CHECK(normalize_slide(item));
  } else if (kind == "clock") {
    if (!item.clock_format) item.clock_format = "24h";
    if (*item.clock_format != "24h" && *item.clock_format != "12h") return fail("Choose 12-hour or 24-hour time.");
    if (!item.show_seconds) item.show_seconds = false;
  } else if (kind == "timer") {
    VL_CHECK(check_timer(item));
  } else if (is_media_kind(kind)) {
    if (!item.media_id) {
      const char* what = kind == "image" ? "an image" : kind == "video" ? "a video" : "an audio file";
      return fail(std::string("Choose ") + what + " from the library.");
    }
  } else {
    return fail("Unknown item type.");
  }
  return item;
}

Status check_item_media(sqlite::Connection& db, const ItemInput& item) {
  // A media_id left on another kind, such as a slide, is not looked up.
  if (!item.media_id || !is_media_kind(item.kind)) return ok();
  auto st = VL_TRY(logged(db.prepare("SELECT kind FROM media WHERE id=?")));
  st.bind(1, *item.media_id);
  if (!VL_TRY(logged(st.step()))) return fail("That file is not in the library any more.");
  auto kind = VL_TRY(logged(st.read_text(0)));
  // A file of another kind gets the same message as a deleted one, for example an image item that
  // names an audio file.
  if (kind != item.kind) return fail("That file is not in the library any more.");
  return ok();
}

}  // namespace vl::events

namespace vl {
Result<events::ItemInput> JsonReader<events::ItemInput>::read(const Json& v) {
  events::ItemInput i;
  // Only the kind is required at this stage; which of the other fields must be present depends on
  // it, and validate_item decides that.
  i.kind = VL_TRY(required_field<std::string>(v, "kind"));
  i.title = VL_TRY(optional_field<std::string>(v, "title"));
  i.song_id = VL_TRY(optional_field<std::int64_t>(v, "song_id"));
  i.translations = VL_TRY(optional_field<std::vector<std::string>>(v, "translations"));
  i.book = VL_TRY(optional_field<std::string>(v, "book"));
  i.chapter = VL_TRY(optional_field<std::int64_t>(v, "chapter"));
  i.verse_start = VL_TRY(optional_field<std::int64_t>(v, "verse_start"));
  i.verse_end = VL_TRY(optional_field<std::int64_t>(v, "verse_end"));
  i.body = VL_TRY(optional_field<std::string>(v, "body"));
  i.lang = VL_TRY(optional_field<std::string>(v, "lang"));
  i.timer_mode = VL_TRY(optional_field<std::string>(v, "timer_mode"));
  i.duration_secs = VL_TRY(optional_field<std::int64_t>(v, "duration_secs"));
  i.target_time = VL_TRY(optional_field<std::string>(v, "target_time"));
  i.clock_format = VL_TRY(optional_field<std::string>(v, "clock_format"));
  i.show_seconds = VL_TRY(optional_field<bool>(v, "show_seconds"));
  i.media_id = VL_TRY(optional_field<std::int64_t>(v, "media_id"));
  i.autoplay = VL_TRY(optional_field<bool>(v, "autoplay"));
  i.repeat = VL_TRY(optional_field<bool>(v, "repeat"));
  return i;
}
}  // namespace vl
