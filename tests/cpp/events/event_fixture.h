// The event commands on a freshly migrated events store, beside the theme
// commands the store shares, with ways to make chosen statements fail.
#pragma once
#include <sqlite3.h>

#include <set>
#include <string>

#include "events/event_commands.h"
#include "lyrics/song_db.h"
#include "lyrics/song_fixtures.h"
#include "lyrics/song_write.h"
#include "themes/theme_fixtures.h"

namespace vl::events::testing {

class EventCommands : public themes::testing::ThemeCommands {
 protected:
  void SetUp() override {
    ThemeCommands::SetUp();
    auto seed = tmp_ / "seed.db";
    lyrics::testing::write_old_library(seed, 0, {});
    auto songs = lyrics::open_songs_db(tmp_ / "app" / "songs.db", seed);
    ASSERT_TRUE(songs) << songs.error();
    *dbs_.songs_db.lock().value() = std::move(*songs);
    register_event_commands(registry_, book_reader());
  }

  // By default the versions of bibles_; a suite on real Bible files gives the program's reader.
  virtual BookListReader book_reader() {
    return [this](Dbs&, std::string_view version) -> Result<BookList> {
      auto it = bibles_.find(std::string(version));
      if (it == bibles_.end()) return fail("not installed");
      ++book_reads_;
      return it->second;
    };
  }

  std::int64_t add_song(const std::string& title, const std::string& body, const std::string& lang = "en",
                        std::optional<std::string> key = std::nullopt, std::optional<std::string> author = std::nullopt) {
    auto db = dbs_.songs_db.lock().value();
    auto id = lyrics::insert_song(*db, {title, lang, body, author, key});
    EXPECT_TRUE(id) << id.error();
    return id.value_or(0);
  }
  void remove_song(std::int64_t id) { ASSERT_TRUE(lyrics::delete_song(*dbs_.songs_db.lock().value(), id)); }

  std::int64_t add_item(std::int64_t event, Json item) {
    return ok("add_event_item", {{"eventId", event}, {"item", std::move(item)}}).get<std::int64_t>();
  }

  // Installed Bible versions: their book lists, and how often one was read.
  std::map<std::string, BookList> bibles_;
  int book_reads_ = 0;
  void TearDown() override { heal(); }

  // Every statement works again.
  void heal() {
    broken_.clear();
    sqlite3_set_authorizer(db().handle(), nullptr, nullptr);
    release_db();
  }

  std::int64_t create_event(const std::string& name) {
    return ok("create_event", {{"event", {{"name", name}}}}).get<std::int64_t>();
  }

  // Every later statement that reads or writes `table` fails to prepare, as a
  // store that has gone bad under the program would.
  void break_table(const std::string& table) {
    broken_.insert(table);
    sqlite3_set_authorizer(db().handle(), &deny_broken, &broken_);
    release_db();
  }

  std::string text(const std::string& sql) {
    auto st = db().prepare(sql).value();
    std::string out = st.step().value() && !st.is_null(0) ? st.get_text(0) : "NULL";
    st = {};
    release_db();
    return out;
  }

 private:
  static int deny_broken(void* data, int action, const char* a, const char*, const char*, const char*) {
    const auto& broken = *static_cast<std::set<std::string>*>(data);
    bool touches = action == SQLITE_READ || action == SQLITE_UPDATE || action == SQLITE_INSERT || action == SQLITE_DELETE;
    return touches && a && broken.count(a) ? SQLITE_DENY : SQLITE_OK;
  }
  std::set<std::string> broken_;
};

}  // namespace vl::events::testing
