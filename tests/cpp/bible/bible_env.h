// A shared state with fixture Bibles registered, and a way to call the Bible
// commands by name as the page does.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "bible/bible_commands.h"
#include "bible/bible_file.h"
#include "bible/registry.h"
#include "lib/command.h"
#include "lib/dbs.h"
#include "support/bible_fixtures.h"
#include "support/log_folder.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace vl::bible::testing {

using vl::testing::FixtureBible;
using vl::testing::FixtureLink;
using vl::testing::write_bible;
using vl::testing::write_crossrefs;

// A small English Bible: Genesis, Psalms, John (3 chapters of 20 verses each in
// John), 1 John, with distinct texts.
inline FixtureBible english_bible(const std::string& title = "English Test Bible", const std::string& prefix = "en") {
  FixtureBible b;
  b.title = title;
  b.book("GEN", "Genesis", 50, "The First Book of Moses, called Genesis")
      .book("PSA", "Psalms", 150, "The Book of Psalms")
      .book("JHN", "John", 21, "The Gospel according to Saint John")
      .book("1JN", "1 John", 5, "The First Epistle General of John");
  b.chapter("GEN", 1, 5, prefix).chapter("PSA", 23, 6, prefix);
  for (int c = 1; c <= 3; ++c) b.chapter("JHN", c, 20, prefix);
  b.chapter("1JN", 4, 10, prefix);
  return b;
}

class BibleEnv : public ::testing::Test {
 protected:
  BibleEnv() {
    vl::testing::shared_log_folder();
    dbs.bibles_dir = tmp / "bibles";
    dbs.search_dir = tmp / "search";
    dbs.data_dir = tmp / "data";
    register_commands(registry);
  }

  static void register_commands(CommandRegistry& r) { register_bible_commands(r); }

  // Writes a Bible file named {id}.sqlite into the bibles folder and registers it.
  std::filesystem::path install(const std::string& id, const FixtureBible& b, bool removable = true) {
    auto path = (removable ? dbs.bibles_dir : dbs.data_dir) / (id + ".sqlite");
    write_bible(path, b);
    auto bible = read_bible_file(path, removable);
    EXPECT_TRUE(bible) << id;
    if (bible) {
      EXPECT_TRUE(register_bible(dbs, std::move(*bible)));
    }
    return path;
  }

  void open_crossrefs(const std::vector<FixtureLink>& links) {
    write_crossrefs(tmp / "data" / "crossrefs.sqlite", links);
    **dbs.crossrefs_db.lock() = sqlite::CachedConnection(open_bible_readonly(tmp / "data" / "crossrefs.sqlite").value());
  }

  // The command's answer (keys in their order), or its error text.
  Result<OJson> call(const std::string& name, Json args = Json::object()) {
    const CommandRegistry::Entry* entry = registry.find(name);
    if (!entry) return fail("no command " + name);
    CommandCall c(Invocation{name, "main", std::move(args), {}, {}}, &dbs, &host);
    return run_command(entry->body, c);
  }

  vl::testing::TempDir tmp;
  Dbs dbs;
  vl::testing::RecordingHost host;
  CommandRegistry registry;
};

}  // namespace vl::bible::testing
