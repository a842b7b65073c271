/*
 * Checks how installed Bible files are found, listed, opened, replaced and removed. A scan of the
 * built-in and the downloads folder yields a list sorted by name and a map of handles by id, which
 * the tests compare with files they wrote themselves. Other tests register versions one at a time
 * in the shared state of the fixture and then look them up directly or through the bible_versions
 * command. The list and the handles have separate locks, and the search index has a third; the
 * last tests hold or poison these on purpose.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "bible/books.h"
#include "bible/registry.h"
#include "bible_env.h"
#include "support/eventually.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace vl::bible {
namespace {

using testing::BibleEnv;
using testing::english_bible;
using testing::FixtureBible;
using testing::write_bible;

// Reduces a list to its ids in list order, so one comparison checks both the contents and the
// sorting.
std::vector<std::string> ids_of(const std::vector<BibleVersion>& list) {
  std::vector<std::string> out;
  for (const auto& v : list) out.push_back(v.id);
  return out;
}

FixtureBible titled(const std::string& title) { return english_bible(title); }

class Registry : public BibleEnv {};

TEST_F(Registry, CleanUpRemovesReplacedAndInterruptedFilesAndRestoresALoneOldFile) {
  auto dir = tmp / "bibles";
  fs::create_directories(dir);
  // Each file holds its own original name as its contents, so the map read back below also tells
  // where a file came from: "a.sqlite" containing "a.sqlite.old" proves a rename.
  for (const char* name : {"a.sqlite.old", "b.sqlite.part", "c.old", "keep.sqlite", "keep.sqlite.old",
                           "keep.sqlite.bak", "x.OLD", "old", "part.txt"})
    std::ofstream(dir / name) << name;
  // A ".part" file is deleted, and so is a ".old" file whose installed file exists. The suffix is
  // matched with its dot and in lower case, which is why "old" and "x.OLD" stay.
  remove_old_bible_files(dir);
  std::map<std::string, std::string> left;
  for (auto& e : fs::directory_iterator(dir)) left[e.path().filename().string()] = vl::testing::read_file(e.path());
  // An old file whose installed one is missing is the only copy left of that version.
  EXPECT_EQ(left, (std::map<std::string, std::string>{{"a.sqlite", "a.sqlite.old"},
                                                      {"c", "c.old"},
                                                      {"keep.sqlite", "keep.sqlite"},
                                                      {"keep.sqlite.bak", "keep.sqlite.bak"},
                                                      {"x.OLD", "x.OLD"},
                                                      {"old", "old"},
                                                      {"part.txt", "part.txt"}}));
  remove_old_bible_files(tmp / "no-such-folder");  // never fails
}

TEST_F(Registry, ScanReadsBuiltInThenDownloadedFilesAndSortsByName) {
  auto data = tmp / "data", bibles = tmp / "bibles";
  write_bible(data / "kjv.sqlite", titled("King James Version"));
  write_bible(data / "web.sqlite", titled("World English Bible"));
  // The cross references share the folder and the extension with the Bibles, so the scan leaves
  // this name out, in the downloads folder too.
  write_bible(data / "crossrefs.sqlite", titled("Cross"));
  // The extension is compared exactly, so capitals keep this file out of the list.
  write_bible(data / "caps.SQLITE", titled("Capitals"));
  write_bible(data / "old.sqlite.old", titled("Left alone"));
  write_bible(bibles / "kjv.sqlite", titled("Shadow"));  // same id: the built-in one wins
  write_bible(bibles / "crossrefs.sqlite", titled("Cross again"));
  write_bible(bibles / "bak.sqlite.bak", titled("Backup"));
  write_bible(bibles / "ml.sqlite", titled("\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02"));
  write_bible(bibles / "lower.sqlite", titled("american standard"));
  write_bible(bibles / "acc.sqlite", titled("\u00C9glise"));
  write_bible(bibles / "zz.sqlite", titled("Zulu"));
  // A file that cannot be read as a Bible is passed over and does not stop the scan.
  std::ofstream(bibles / "junk.sqlite") << "not a database";

  auto scanned = scan_installed_bibles(data, bibles);
  // Bytewise: capitals, then lower case, then accented and other scripts.
  EXPECT_EQ(ids_of(scanned.list), (std::vector<std::string>{"kjv", "web", "zz", "lower", "acc", "ml"}));
  EXPECT_EQ(scanned.handles.size(), 6u);
  // Whether a version can be removed follows from its folder: entry 0 is the built-in kjv, entry 2
  // is zz from the downloads. The name of entry 0 also proves that the downloaded "Shadow" lost.
  EXPECT_FALSE(scanned.list[0].removable);
  EXPECT_EQ(scanned.list[0].name, "King James Version");
  EXPECT_TRUE(scanned.list[2].removable);
  // The scan does not rename or delete old files; that is left to remove_old_bible_files.
  EXPECT_TRUE(fs::exists(data / "old.sqlite.old"));
  for (const auto& v : scanned.list) EXPECT_TRUE(scanned.handles.contains(v.id)) << v.id;
}

TEST_F(Registry, EqualNamesKeepScanOrderAndMissingFoldersGiveNothing) {
  write_bible(tmp / "data" / "a.sqlite", titled("Same"));
  write_bible(tmp / "bibles" / "b.sqlite", titled("Same"));
  write_bible(tmp / "bibles" / "c.sqlite", titled("Also"));
  auto scanned = scan_installed_bibles(tmp / "data", tmp / "bibles");
  // "Also" sorts first. The two versions called "Same" keep the order in which they were scanned,
  // the data folder before the downloads, so the sort has to be stable.
  EXPECT_EQ(ids_of(scanned.list), (std::vector<std::string>{"c", "a", "b"}));
  auto none = scan_installed_bibles(tmp / "nope", tmp / "nope2");
  EXPECT_TRUE(none.list.empty());
  EXPECT_TRUE(none.handles.empty());
}

TEST_F(Registry, LookupsAreExactAndListedInNameOrder) {
  FixtureBible ml = english_bible("Malayalam Bible");
  ml.language = "Malayalam";
  install("web", english_bible("World English Bible"));
  install("mal", ml);
  EXPECT_TRUE(open_bible(dbs, "web"));
  // Ids are case-sensitive, and the error repeats the id as it was asked for.
  EXPECT_EQ(open_bible(dbs, "WEB").error(), "unknown translation: WEB");
  EXPECT_EQ(open_bible(dbs, "").error(), "unknown translation: ");
  EXPECT_TRUE(is_malayalam_bible(dbs, "mal"));
  EXPECT_FALSE(is_malayalam_bible(dbs, "web"));
  // An unknown id gives plain false here, not an error, unlike open_bible.
  EXPECT_FALSE(is_malayalam_bible(dbs, "MAL"));

  auto list = call("bible_versions").value();
  ASSERT_EQ(list.size(), 2u);
  // The language name "Malayalam" comes out as the code "ml", and a version without a revision
  // reports 0.
  EXPECT_EQ(list[0].dump(),
            R"({"id":"mal","name":"Malayalam Bible","abbr":"MAL","lang":"ml","removable":true,"revision":0})");
  EXPECT_EQ(list[1]["id"], "web");
}

TEST_F(Registry, ReplacingAndRemovingLeaveHoldersReading) {
  // The second argument goes into the verse texts, so the text read at the end tells which of the
  // two files it came from.
  install("web", english_bible("World English Bible", "old"));
  auto held = open_bible(dbs, "web").value();

  // A replacement under the same id: the new version is listed, the holder of
  // the old handle keeps reading the old file.
  auto path = dbs.bibles_dir / "web2.sqlite";
  write_bible(path, english_bible("A World English Bible", "new"));
  auto replacement = read_bible_file(path, true).value();
  // Registering goes by the id in the record, so setting it to "web" makes this file take the
  // place of the installed one, although it lies under another name.
  replacement.version.id = "web";
  ASSERT_TRUE(register_bible(dbs, std::move(replacement)));
  install("kjv", english_bible("King James"));
  // The list is sorted again after a replacement: "A World English Bible" now comes before "King
  // James".
  EXPECT_EQ(ids_of(bible_versions(dbs).value()), (std::vector<std::string>{"web", "kjv"}));
  EXPECT_NE(open_bible(dbs, "web").value(), held);

  ASSERT_TRUE(unregister_bible(dbs, "web"));
  // Removing an id that is not registered succeeds, so callers need not check first.
  ASSERT_TRUE(unregister_bible(dbs, "never-there"));
  EXPECT_EQ(ids_of(bible_versions(dbs).value()), (std::vector<std::string>{"kjv"}));
  EXPECT_FALSE(open_bible(dbs, "web"));
  // The held handle keeps its connection open after both the replacement and the removal, and
  // still reads the text of the first file.
  auto db = held->db.lock().value();
  auto rows = chapter_rows(*db, "JHN", 3).value();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].text, "old JHN 3:1");
}

TEST_F(Registry, RemovingTheSearchIndexWaitsForTheIndexLock) {
  fs::create_directories(dbs.search_dir);
  std::ofstream(search_index_path(dbs, "web")) << "index";
  EXPECT_EQ(search_index_path(dbs, "web"), tmp / "search" / "web.fts");
  std::atomic<bool> removed = false;
  // Carries the kernel's id of the remover thread to this one, which needs it to see whether that
  // thread sleeps. Zero means that the thread has not started yet.
  std::atomic<pid_t> remover_id = 0;
  std::thread remover;
  {
    auto held = dbs.index_lock.lock().value();
    remover = std::thread([&] {
      remover_id = ::gettid();
      EXPECT_TRUE(remove_search_index(dbs, "web"));
      removed = true;
    });
    // Waits until the remover either finished or went to sleep. Checking "removed" at once would
    // prove nothing, since the thread might not have reached the lock yet.
    EXPECT_TRUE(vl::testing::eventually([&] { return removed || (remover_id && vl::testing::thread_sleeps(remover_id)); }));
    EXPECT_FALSE(removed);
    EXPECT_TRUE(fs::exists(tmp / "search" / "web.fts"));
  }
  // The join has to come after the block above: the lock is released at its end, and joining while
  // it is held would wait for ever.
  remover.join();
  EXPECT_FALSE(fs::exists(tmp / "search" / "web.fts"));
  EXPECT_TRUE(remove_search_index(dbs, "web"));  // already gone: no error
}

TEST_F(Registry, PoisonedLocksAreReportedAndLogged) {
  install("web", english_bible());
  try {
    // The write guard is destroyed while the exception unwinds the stack, and that is what marks
    // the lock as poisoned.
    auto w = dbs.bible_handles.write().value();
    throw std::runtime_error("task failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(open_bible(dbs, "web").error(), "poisoned lock: another task failed inside");
  EXPECT_TRUE(call("bible_versions"));  // the list's lock is a different one
  try {
    auto w = dbs.bible_list.write().value();
    throw std::runtime_error("task failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(call("bible_versions").error(), "poisoned lock: another task failed inside");
  // With both locks poisoned this still answers false; it has no way to report an error.
  EXPECT_FALSE(is_malayalam_bible(dbs, "web"));
}

}  // namespace
}  // namespace vl::bible
