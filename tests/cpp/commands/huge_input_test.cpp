// Every command of the program, as the set-up step assembles it, given inputs
// of any size where it takes a text or a list: each answers, with its value or
// with a refusal, and no message quotes more than a short piece of what it was
// given. How long the answers take is measured in bench/, not here.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/all_commands.h"
#include "app/setup.h"
#include "support/bible_fixtures.h"
#include "support/recording_host.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "windows/fake_screens.h"

namespace fs = std::filesystem;

namespace vl {
namespace {

// Longer than any message of the program; far shorter than any input below.
constexpr std::size_t kMaxMessageBytes = 600;
// Beyond every limit of a command's own (the longest, a song's, is 256 KB) and
// within what a call can carry (4 MB).
constexpr std::size_t kHugeBytes = 512 * 1024;
constexpr std::size_t kHugeListLength = 20000;

std::string repeated(std::string_view piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

struct HugeText {
  const char* what;
  std::string text;
};

// Built on the first call and shared by reference afterwards, so collecting variants copies a text
// only into the arguments that carry it. The order matters: the first entry is the one that
// numbers are replaced with.
const std::vector<HugeText>& huge_texts() {
  static const std::vector<HugeText> texts = {
      {"line breaks", std::string(kHugeBytes, '\n')},
      {"one line of words", repeated("la \u0D2E ", kHugeBytes)},
      {"stanzas with chords", repeated("#Verse\n[G]la [D/F#]la\n~ la\n\n", kHugeBytes)},
  };
  return texts;
}

// One argument object in which a single value is replaced.
struct Variant {
  // With `what` this goes into the trace of a failure, for example "/translations/0".
  std::string where;  // a JSON pointer to the value
  std::string what;
  Json args;
};

// Each text in turn made each of the huge texts, each number made one of them
// (a value of the wrong type, which messages describe), each list made
// kHugeListLength copies of its first element.
void collect_variants(const Json& args, const Json& value, const Json::json_pointer& at, std::vector<Variant>& out) {
  // `args` stays the whole argument object through the recursion, while `value` is the part of it
  // that `at` points to. Each variant starts from a fresh copy of `args`, so exactly one place
  // differs from the row. Booleans, nulls and empty lists match no branch and give no variant. For
  // example {"query": "grace", "lang": "en"} gives 6 variants, three texts for each of the two
  // values.
  if (value.is_string() || value.is_number()) {
    for (const auto& huge : huge_texts()) {
      Json changed = args;
      changed[at] = huge.text;
      out.push_back({at.to_string(), huge.what, std::move(changed)});
      // A number gets the first huge text only.
      if (value.is_number()) break;
    }
  } else if (value.is_array() && !value.empty()) {
    // A list is tried long as a whole and then element by element: ["tst"] gives one variant with
    // 20000 copies and three with a single huge text in place of "tst".
    Json changed = args;
    changed[at] = Json(std::vector<Json>(kHugeListLength, value.front()));
    out.push_back({at.to_string(), "a list of " + std::to_string(kHugeListLength), std::move(changed)});
    for (std::size_t i = 0; i < value.size(); ++i) collect_variants(args, value[i], at / i, out);
  } else if (value.is_object()) {
    for (const auto& [key, v] : value.items()) collect_variants(args, v, at / key, out);
  }
}

class HugeInputs : public ::testing::Test {
 protected:
  // Puts a song store, a small cross-reference file and a one-book Bible on disk before setup is
  // given their folders. Nothing here creates the "old" folder.
  void SetUp() override {
    fs::create_directories(tmp_ / "data");
    fs::copy_file(VL_SEED_SONGS_DB, tmp_ / "data" / "songs.db");
    testing::write_crossrefs(tmp_ / "data" / "crossrefs.sqlite", {{"JHN.3.16", "ROM.5.8", 5}});
    testing::FixtureBible bible;
    bible.book("JHN", "John", 21).chapter("JHN", 3, 36, "For God so loved");
    testing::write_bible(tmp_ / "app" / "bibles" / "tst.sqlite", bible);
    auto dbs = setup({tmp_ / "data", tmp_ / "app", tmp_ / "old"});
    // A fatal failure in SetUp keeps the test body from running, so the body never meets a null
    // dbs_.
    ASSERT_TRUE(dbs) << dbs.error();
    dbs_ = std::move(*dbs);
    register_all_commands(registry_, DesktopServices{screens_}, Endpoints{});
    // The test passes this same path to export_theme and save_text_file as `chosen`, so the two
    // places must change together.
    host_.save_paths.remember(tmp_ / "chosen.txt");
  }

  Result<OJson> call(const std::string& name, Json args) {
    return testing::run_named(registry_, name, std::move(args), dbs_.get(), &host_);
  }
  // For the steps that must succeed before the real checks. It returns a value, which rules out
  // ASSERT here; on failure it records the error and returns null, and the get<std::int64_t>() of
  // the callers then throws, which ends the test.
  OJson ok(const std::string& name, Json args = Json::object()) {
    auto r = call(name, std::move(args));
    EXPECT_TRUE(r) << name << ": " << r.error();
    return r.value_or(OJson());
  }

  // Declared first and so destroyed last: the folder has to outlive dbs_, which was set up inside
  // it.
  testing::TempDir tmp_;
  std::unique_ptr<Dbs> dbs_;
  CommandRegistry registry_;
  windows::testing::FakeScreens screens_;
  testing::RecordingHost host_;
};

// Creates one event, item and song, lists commands with well-formed arguments, and calls each
// command once for every variant of its arguments. All calls share the same stores, so whatever an
// accepted variant changes is still there for the later ones.
TEST_F(HugeInputs, EveryCommandAnswersAndQuotesAtMostAShortPiece) {
  // These three ids are real records, so a variant that leaves the id alone is not refused merely
  // because the record is unknown.
  const std::int64_t event = ok("create_event", {{"event", {{"name", "Sunday"}}}}).get<std::int64_t>();
  const std::int64_t item =
      ok("add_event_item", {{"eventId", event}, {"item", {{"kind", "slide"}, {"body", "Welcome"}}}}).get<std::int64_t>();
  const std::int64_t song =
      ok("create_song", {{"song", {{"title", "Grace"}, {"lang", "en"}, {"body", "la"}}}}).get<std::int64_t>();
  // A complete theme taken from the program itself, so that each text and number inside it gets
  // its variants. Going through text turns the ordered OJson of an answer into the Json that
  // arguments use.
  const Json theme = Json::parse(ok("list_themes")[0]["theme"].dump());
  const std::string chosen = (tmp_ / "chosen.txt").string();
  const Json stanza = {{"label", "Verse"}, {"key", "1"}, {"lyrics", "[G]la la"}, {"translit", "~ la"}};
  const Json song_input = {{"title", "Grace"}, {"lang", "en"}, {"body", "#Verse\nla"}, {"author", "A"}, {"key", "G"}};
  const Json background = {{"mode", "color"}, {"color", "#102030"}, {"dim", 10}, {"text", "#ffffff"}, {"fit", "cover"}};
  const std::vector<Json> items = {
      {{"kind", "slide"}, {"title", "Notice"}, {"body", "Welcome"}, {"lang", "en"}},
      {{"kind", "bible"}, {"translations", {"tst"}}, {"book", "JHN"}, {"chapter", 3}, {"verse_start", 16}},
      {{"kind", "timer"}, {"timer_mode", "until"}, {"target_time", "10:30"}},
      {{"kind", "clock"}, {"clock_format", "24h"}},
  };

  struct Row {
    const char* command;
    Json args;
  };
  // A new command that takes a text, number or list needs a row here, as nothing compares this
  // list with the registry. create_song stands twice because a song can come as a body or as
  // stanzas.
  std::vector<Row> rows = {
      {"log_frontend_error", {{"message", "x"}, {"source", "s"}}},
      {"open_download", {{"url", "https://example.invalid/a"}}},
      {"search_songs", {{"query", "grace"}, {"lang", "en"}}},
      {"preview_slides", {{"body", "#Verse\nla"}}},
      {"compose_body", {{"stanzas", {stanza}}}},
      {"create_song", {{"song", song_input}}},
      {"create_song", {{"song", {{"title", "Grace"}, {"lang", "en"}, {"stanzas", {stanza}}}}}},
      {"update_song", {{"id", song}, {"song", song_input}}},
      {"get_song", {{"id", song}, {"maxLines", 2}, {"transpose", 1}}},
      {"import_media_paths", {{"paths", {(tmp_ / "missing.png").string()}}}},
      {"rename_media", {{"id", 1}, {"name", "n"}}},
      {"create_theme", {{"name", "Mine"}, {"theme", theme}}},
      {"update_theme", {{"id", 1}, {"name", "Mine"}, {"theme", theme}}},
      {"export_theme", {{"id", 1}, {"path", chosen}}},
      {"import_theme", {{"path", (tmp_ / "missing.vltheme").string()}}},
      {"set_item_theme", {{"id", item}, {"themeId", 1}}},
      {"open_screen", {{"label", "out-0"}, {"x", 0}, {"y", 0}}},
      {"close_screen", {{"label", "out-0"}}},
      {"bible_books", {{"translation", "tst"}}},
      {"bible_chapter", {{"translations", {"tst"}}, {"book", "JHN"}, {"chapter", 3}}},
      {"bible_passage",
       {{"translations", {"tst"}}, {"book", "JHN"}, {"chapter", 3}, {"verseStart", 16}, {"verseEnd", 17}}},
      {"parse_reference", {{"translation", "tst"}, {"input", "John 3:16"}}},
      {"cross_refs", {{"translation", "tst"}, {"reference", "JHN.3.16"}}},
      {"search_bible", {{"translation", "tst"}, {"query", "loved"}}},
      {"download_bible", {{"id", "web"}}},
      {"remove_bible", {{"id", "web"}}},
      {"copy_event", {{"id", event}, {"name", "Copy"}, {"asTemplate", false}}},
      {"create_event", {{"event", {{"name", "Sunday"}}}}},
      {"update_event", {{"id", event}, {"event", {{"name", "Sunday"}}}}},
      {"export_run_sheet_text",
       {{"eventId", event}, {"includeLyrics", true}, {"includeChords", true}, {"transposes", {{"1", 2}}}}},
      {"save_text_file", {{"path", chosen}, {"content", "run sheet"}}},
      {"set_event_background", {{"id", event}, {"background", background}}},
      {"set_item_background", {{"id", item}, {"background", background}}},
      {"set_item_transition", {{"id", item}, {"transition", "fade"}}},
  };
  // Each kind of item goes through both adding and updating; the updates all rewrite the one item
  // created above.
  for (const auto& i : items) {
    rows.push_back({"add_event_item", {{"eventId", event}, {"item", i}}});
    rows.push_back({"update_event_item", {{"id", item}, {"item", i}}});
  }

  for (const auto& row : rows) {
    std::vector<Variant> variants;
    // The row itself is never sent, only its variants: download_bible has the id as its single
    // value, so "web" is always replaced. A row holding nothing but booleans would test nothing.
    collect_variants(row.args, row.args, Json::json_pointer(), variants);
    for (const auto& v : variants) {
      SCOPED_TRACE(std::string(row.command) + " " + v.where + " = " + v.what);
      auto answer = call(row.command, v.args);
      // An accepted call passes whatever it returns; only the length of a refusal is checked. The
      // printed part is cut at 300 bytes so that a failing test does not flood the log.
      if (!answer) EXPECT_LE(answer.error().message.size(), kMaxMessageBytes) << answer.error().message.substr(0, 300);
    }
  }
}

}  // namespace
}  // namespace vl
