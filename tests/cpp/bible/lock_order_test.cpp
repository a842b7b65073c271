#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "bible/cross_refs.h"
#include "bible/passages.h"
#include "bible/reference.h"
#include "bible/search.h"
#include "bible_env.h"

namespace vl::bible {
namespace {

using testing::BibleEnv;
using testing::english_bible;
using testing::FixtureBible;

class LockOrder : public BibleEnv {};

// Readers of every kind lock several versions, the cross-reference database and
// the index lock in every request order while versions are replaced, removed
// and installed again. A wrong lock order shows as a hang (caught by the
// watchdog); a reader may only ever see a version as present or unknown.
TEST_F(LockOrder, ReadersAndRegistryChangesNeverDeadlock) {
  const std::vector<std::string> ids = {"a", "b", "c", "d"};
  std::vector<std::filesystem::path> files;
  for (const auto& id : ids) {
    FixtureBible b = english_bible("Version " + id, id);
    if (id == "d") b.language = "Malayalam";
    files.push_back(install(id, b));
  }
  open_crossrefs({{"JHN.3.16", "JHN.1.1", 3}, {"JHN.3.16", "GEN.1.1", 2}, {"JHN.3.16", "PSA.23.1", 1}});

  constexpr int kRounds = 80;
  std::atomic<bool> stop = false;
  std::atomic<int> unexpected = 0, answered = 0;
  auto expect_ok_or_unknown = [&](const auto& r) {
    if (r || r.error().message.starts_with("unknown translation: ")) {
      ++answered;
      return;
    }
    ADD_FAILURE() << r.error();
    ++unexpected;
  };

  std::vector<std::thread> readers;
  for (int t = 0; t < 8; ++t) {
    readers.emplace_back([&, t] {
      std::mt19937 rng(static_cast<unsigned>(t));
      while (!stop) {
        auto pick = ids;
        std::shuffle(pick.begin(), pick.end(), rng);
        pick.resize(1 + rng() % 3);
        switch (rng() % 6) {
          case 0: expect_ok_or_unknown(bible_passage(dbs, pick, "JHN", 3, 1, 20)); break;
          case 1: expect_ok_or_unknown(bible_chapter(dbs, pick, "JHN", 2)); break;
          case 2: expect_ok_or_unknown(cross_refs(dbs, pick[0], "JHN.3.16")); break;
          case 3: expect_ok_or_unknown(parse_reference(dbs, pick[0], "1 John 4:8")); break;
          case 4: expect_ok_or_unknown(bible_books(dbs, pick[0])); break;
          case 5: expect_ok_or_unknown(search_bible_blocking(dbs, pick[0], "JHN")); break;
        }
      }
    });
  }
  std::thread changer([&] {
    std::mt19937 rng(99);
    for (int round = 0; round < kRounds; ++round) {
      // Readers get between every two changes, however the threads are scheduled.
      for (int seen = answered; answered == seen;) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::size_t i = rng() % ids.size();
      EXPECT_TRUE(unregister_bible(dbs, ids[i]));
      EXPECT_TRUE(remove_search_index(dbs, ids[i]));
      auto bible = read_bible_file(files[i], true);
      ASSERT_TRUE(bible);
      EXPECT_TRUE(register_bible(dbs, std::move(*bible)));
    }
  });

  std::atomic<bool> done = false;
  std::thread watchdog([&] {
    // Long enough for a slow, busy machine: it only has to tell a deadlock.
    for (int i = 0; i < 3000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!done) {
      fprintf(stderr, "lock order test hung: a deadlock\n");
      std::abort();
    }
  });
  changer.join();
  stop = true;
  for (auto& r : readers) r.join();
  done = true;
  watchdog.join();

  EXPECT_EQ(unexpected, 0);
  EXPECT_GE(answered, kRounds);
  // Afterwards every version is back and the registry's halves agree.
  auto list = bible_versions(dbs).value();
  ASSERT_EQ(list.size(), ids.size());
  for (const auto& v : list) EXPECT_TRUE(open_bible(dbs, v.id)) << v.id;
}

}  // namespace
}  // namespace vl::bible
