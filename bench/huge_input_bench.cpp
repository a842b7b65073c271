// How long commands take to answer inputs of any size, on the program's stores
// as the set-up step opens them (the seed library, the bundled Bibles): a body
// of 10 MB of line breaks or at the song limit (256 KB) for preview_slides and
// create_song, 20,000 stanzas for compose_body, 20,000 version ids or three for
// bible_chapter, and 4 MB texts where a search, a reference, a slide or an id
// is expected; and the host's reading of a call's argument text at the most a
// call carries (4 MB), as theme layers and as line breaks. Target: every one
// under a second. The data folder is the build's, or $VL_BENCH_DATA.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/setup.h"
#include "bible/bible_commands.h"
#include "core/json.h"
#include "events/bible_book_names.h"
#include "events/event_commands.h"
#include "lib/command.h"
#include "lyrics/song_commands.h"
#include "lyrics/song_input.h"
#include "null_host.h"
#include "themes/theme.h"
#include "themes/theme_json.h"
#include "timing.h"

namespace fs = std::filesystem;
using namespace vl;
using vl::bench::timed;

namespace {

constexpr std::size_t kHugeBytes = 10 * 1024 * 1024;
constexpr std::size_t kArgumentBytes = kMaxArgumentBytes;

fs::path data_dir() {
  if (const char* env = std::getenv("VL_BENCH_DATA"); env && *env) return env;
  return VL_DATA_DIR;
}

std::string repeated(std::string_view piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() + piece.size() <= bytes) out += piece;
  return out;
}

struct Program {
  fs::path dir;
  std::unique_ptr<Dbs> dbs;
  vl::bench::NullHost host;
  CommandRegistry registry;
  std::string error;
  std::int64_t event = 0;

  Program() {
    dir = fs::temp_directory_path() / ("vl-huge-input-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    auto opened = setup({data_dir(), dir / "app", dir / "old"});
    if (!opened) {
      error = "set-up failed: " + opened.error().message;
      return;
    }
    dbs = std::move(*opened);
    lyrics::register_song_commands(registry);
    events::register_event_commands(registry, events::read_bible_book_list);
    bible::register_bible_commands(registry);
    auto created = call("create_event", {{"event", {{"name", "Sunday"}}}});
    if (!created) error = created.error().message;
    else event = created->get<std::int64_t>();
  }
  ~Program() {
    dbs.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  Result<OJson> call(const std::string& name, Json args) {
    CommandCall c(Invocation{name, "main", std::move(args), std::nullopt, {}}, dbs.get(), &host);
    return run_command(registry.find(name)->body, c);
  }
};

Program& program() {
  static Program p;
  return p;
}

// Times one call per iteration; a refusal is an answer too.
void answer(benchmark::State& state, const std::string& name, const Json& args) {
  if (!program().error.empty()) {
    state.SkipWithError(program().error.c_str());
    for (auto _ : state) {
    }
    return;
  }
  bool refused = false;
  timed(state, [&](std::size_t) {
    auto r = program().call(name, args);
    refused = !r;
    return r;
  });
  state.SetLabel(refused ? "refused" : "answered");
}

const std::string& line_breaks() {
  static const std::string text(kHugeBytes, '\n');
  return text;
}
// As much as a call carries: a longer text never reaches a command.
const std::string& words() {
  static const std::string text = repeated("la \u0D2E ", kArgumentBytes - 100);
  return text;
}
const std::string& stanzas_at_limit() {
  static const std::string text = repeated("#Verse\n[G]la [D/F#]la\n~ la\n\n", lyrics::kMaxSongBytes);
  return text;
}

void preview_line_breaks(benchmark::State& s) { answer(s, "preview_slides", {{"body", line_breaks()}}); }
void preview_at_limit(benchmark::State& s) { answer(s, "preview_slides", {{"body", stanzas_at_limit()}}); }
void create_line_breaks(benchmark::State& s) {
  answer(s, "create_song", {{"song", {{"title", "Huge"}, {"lang", "en"}, {"body", "la" + line_breaks()}}}});
}
void create_at_limit(benchmark::State& s) {
  answer(s, "create_song", {{"song", {{"title", "Long"}, {"lang", "en"}, {"body", stanzas_at_limit()}}}});
}
void compose_many_stanzas(benchmark::State& s) {
  Json stanza = {{"label", "Verse"}, {"lyrics", "[G]la la"}, {"translit", "~ la"}};
  answer(s, "compose_body", {{"stanzas", Json(std::vector<Json>(20000, stanza))}});
}
void chapter_many_versions(benchmark::State& s) {
  answer(s, "bible_chapter", {{"translations", Json(std::vector<std::string>(20000, "kjv"))}, {"book", "PSA"},
                              {"chapter", 119}});
}
void chapter_three_versions(benchmark::State& s) {
  answer(s, "bible_chapter", {{"translations", {"kjv", "web", "kjv"}}, {"book", "PSA"}, {"chapter", 119}});
}
void search_songs_words(benchmark::State& s) { answer(s, "search_songs", {{"query", words()}}); }
void parse_reference_words(benchmark::State& s) {
  answer(s, "parse_reference", {{"translation", "kjv"}, {"input", words()}});
}
void search_bible_words(benchmark::State& s) { answer(s, "search_bible", {{"translation", "kjv"}, {"query", words()}}); }
void text_slide_words(benchmark::State& s) {
  answer(s, "add_event_item",
         {{"eventId", program().event}, {"item", {{"kind", "slide"}, {"body", words()}, {"lang", "en"}}}});
}
void id_of_line_breaks(benchmark::State& s) { answer(s, "get_song", {{"id", line_breaks()}}); }

// What the bridge does with every call's argument text before any command runs.
void parse_arguments(benchmark::State& s, const std::string& text) {
  timed(s, [&](std::size_t) {
    auto parsed = parse_json_strict(text);
    if (!parsed) s.SkipWithError(parsed.error().message.c_str());
    return parsed;
  });
}
void parse_layers(benchmark::State& s) {
  static const std::string text = [] {
    Json layer = Json::parse(themes::serialize_theme(themes::default_theme()))["layers"][0];
    std::string one = layer.dump();
    std::string t = "{\"theme\":{\"layers\":[" + one;
    while (t.size() + one.size() + 4 < kArgumentBytes) t += "," + one;
    return t + "]}}";
  }();
  parse_arguments(s, text);
}
void parse_line_breaks(benchmark::State& s) {
  static const std::string text = "{\"body\":\"" + repeated("\\n", kArgumentBytes - 12) + "\"}";
  parse_arguments(s, text);
}

}  // namespace

#define HUGE_INPUT(fn, name) BENCHMARK(fn)->Name(name)->Unit(benchmark::kMillisecond)->Iterations(5)
HUGE_INPUT(preview_line_breaks, "preview_slides/10MB_of_line_breaks");
HUGE_INPUT(preview_at_limit, "preview_slides/256KB_of_stanzas");
HUGE_INPUT(create_line_breaks, "create_song/10MB_of_line_breaks");
HUGE_INPUT(create_at_limit, "create_song/256KB_of_stanzas");
HUGE_INPUT(compose_many_stanzas, "compose_body/20000_stanzas");
HUGE_INPUT(chapter_many_versions, "bible_chapter/20000_versions");
HUGE_INPUT(chapter_three_versions, "bible_chapter/3_versions");
HUGE_INPUT(search_songs_words, "search_songs/4MB_query");
HUGE_INPUT(parse_reference_words, "parse_reference/4MB_input");
HUGE_INPUT(search_bible_words, "search_bible/4MB_query");
HUGE_INPUT(text_slide_words, "add_event_item/4MB_text_slide");
HUGE_INPUT(id_of_line_breaks, "get_song/10MB_id");
HUGE_INPUT(parse_layers, "arguments/4MB_of_theme_layers");
HUGE_INPUT(parse_line_breaks, "arguments/4MB_of_line_breaks");

BENCHMARK_MAIN();
