/*
 * Binds the Bible reading functions to command names. Each handler reads its arguments by name
 * from the call, hands them with the call's stores to one reading function, and turns the records
 * it gets into JSON. VL_TRY leaves a handler at the first error, so an argument that cannot be
 * read ends the command before that function runs. The handlers keep no state of their own and are
 * reached through the table that register_bible_commands fills.
 */
#include "bible/bible_commands.h"

#include "bible/bible_json.h"
#include "bible/cross_refs.h"
#include "bible/download_commands.h"
#include "bible/passages.h"
#include "bible/reference.h"
#include "bible/registry.h"
#include "bible/search.h"

namespace vl::bible {
namespace {

using Ids = std::vector<std::string>;

Result<OJson> versions(CommandCall& call) { return to_json_array(VL_TRY(bible_versions(call.dbs()))); }

Result<OJson> books(CommandCall& call) {
  auto translation = VL_TRY(call.arg<std::string>("translation"));
  return to_json_array(VL_TRY(bible_books(call.dbs(), translation)));
}

Result<OJson> chapter(CommandCall& call) {
  auto translations = VL_TRY(call.arg<Ids>("translations"));
  auto book = VL_TRY(call.arg<std::string>("book"));
  auto chapter = VL_TRY(call.arg<std::int64_t>("chapter"));
  return to_json_array(VL_TRY(bible_chapter(call.dbs(), translations, book, chapter)));
}

// Both verse bounds are optional and go on exactly as given; nothing here checks that the start
// comes before the end.
Result<OJson> passage(CommandCall& call) {
  auto translations = VL_TRY(call.arg<Ids>("translations"));
  auto book = VL_TRY(call.arg<std::string>("book"));
  auto chapter = VL_TRY(call.arg<std::int64_t>("chapter"));
  auto verse_start = VL_TRY(call.arg<std::optional<std::int64_t>>("verse_start"));
  auto verse_end = VL_TRY(call.arg<std::optional<std::int64_t>>("verse_end"));
  return to_json_array(VL_TRY(bible_passage(call.dbs(), translations, book, chapter, verse_start, verse_end)));
}

// Input that names no passage is a success with JSON null, so a caller can tell it from a failed
// command.
Result<OJson> reference(CommandCall& call) {
  auto translation = VL_TRY(call.arg<std::string>("translation"));
  auto input = VL_TRY(call.arg<std::string>("input"));
  auto parsed = VL_TRY(parse_reference(call.dbs(), translation, input));
  return parsed ? to_json(*parsed) : OJson(nullptr);
}

// The argument's key is "reference", although the local is called verse.
Result<OJson> related(CommandCall& call) {
  auto translation = VL_TRY(call.arg<std::string>("translation"));
  auto verse = VL_TRY(call.arg<std::string>("reference"));
  return to_json_array(VL_TRY(cross_refs(call.dbs(), translation, verse)));
}

Result<OJson> search(CommandCall& call) {
  auto translation = VL_TRY(call.arg<std::string>("translation"));
  auto query = VL_TRY(call.arg<std::string>("query"));
  return to_json_array(VL_TRY(search_bible_blocking(call.dbs(), translation, query)));
}

}  // namespace

// The strings are what callers send, so renaming one breaks them even though the code still
// builds. Search is the one command here placed in the blocking pool.
void register_bible_commands(CommandRegistry& registry, BibleDownloadConfig downloads) {
  registry.add({"bible_versions", Pool::Worker, versions});
  registry.add({"bible_books", Pool::Worker, books});
  registry.add({"bible_chapter", Pool::Worker, chapter});
  registry.add({"bible_passage", Pool::Worker, passage});
  registry.add({"parse_reference", Pool::Worker, reference});
  registry.add({"cross_refs", Pool::Worker, related});
  registry.add({"search_bible", Pool::Blocking, search});
  register_download_commands(registry, std::move(downloads));
}

}  // namespace vl::bible
