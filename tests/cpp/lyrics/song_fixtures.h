// Song library files of every schema version, built in code, and a command harness.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/sqlite.h"
#include "lib/command.h"
#include "lib/dbs.h"
#include "lyrics/song_commands.h"
#include "lyrics/song_db.h"
#include "support/files.h"
#include "support/log_folder.h"
#include "support/recording_host.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace vl::lyrics::testing {

// A row to be written as it stands. An empty optional is stored as NULL, which the table for
// version 2 and up refuses for title, lang and body.
struct OldSong {
  std::int64_t id;
  std::optional<std::string> title, lang, body;
  // Last and defaulted, so that tests can list just id, title, lang and body.
  std::optional<std::string> key = {};
};

// The songs table before the rebuild (no CHECK on lang, columns nullable), as
// versions 0 and 1 have it; version 2 has the rebuilt form.
inline void write_old_library(const std::filesystem::path& path, int version, const std::vector<OldSong>& songs,
                              bool with_search_text = false, const std::string& extra_sql = "") {
  // Opening creates the file but not its folder, which must already exist.
  auto db = sqlite::Connection::open(path).value();
  std::string table =
      version >= 2
          ? "CREATE TABLE songs (id INTEGER PRIMARY KEY, title TEXT NOT NULL, lang TEXT NOT NULL CHECK "
            "(length(lang) BETWEEN 2 AND 8), body TEXT NOT NULL, author TEXT, video_url TEXT, notes TEXT, key TEXT, "
            "updated_at TEXT);"
          : "CREATE TABLE songs (id INTEGER PRIMARY KEY, title TEXT, lang TEXT, body TEXT, author TEXT, "
            "video_url TEXT, notes TEXT, key TEXT, updated_at TEXT);";
  // An ASSERT returns from this helper only: the failure is recorded, but the calling test carries
  // on with a half-built file.
  ASSERT_TRUE(db.exec(table));
  // The inserts below do not fill this column, so it stays NULL unless extra_sql sets it.
  if (with_search_text) {
    ASSERT_TRUE(db.exec("ALTER TABLE songs ADD COLUMN search_text TEXT"));
  }
  // The BEGIN at the end holds the inserts in one transaction up to COMMIT, which keeps libraries
  // of thousands of songs quick to write.
  ASSERT_TRUE(db.exec("CREATE TABLE book_numbers (song_id INTEGER, book TEXT, number INTEGER); BEGIN;"));
  for (const auto& s : songs) {
    auto st = db.prepare("INSERT INTO songs (id, title, lang, body, key, video_url, updated_at) "
                         "VALUES (?, ?, ?, ?, ?, 'v', '2020-01-01 00:00:00')").value();
    st.bind_all(s.id, s.title, s.lang, s.body, s.key);
    ASSERT_TRUE(st.run());
  }
  ASSERT_TRUE(db.exec("COMMIT"));
  // Runs once the songs are stored, so an UPDATE here has rows to work on and a trigger created
  // here does not fire for the inserts.
  if (!extra_sql.empty()) {
    ASSERT_TRUE(db.exec(extra_sql)) << extra_sql;
  }
  // Set last, so a file whose building stopped early still reads as version 0.
  ASSERT_TRUE(db.set_user_version(version));
}

// A failed query is recorded and answers -1, which a count cannot be, so the caller's comparison
// fails too.
inline std::int64_t query_int(sqlite::Connection& db, const std::string& sql) {
  auto v = db.query_int(sql);
  EXPECT_TRUE(v) << sql << ": " << (v ? "" : v.error().message);
  return v.value_or(-1);
}

// The statement must give at least one row; only the first column of the first row is read.
inline std::string query_text(sqlite::Connection& db, const std::string& sql) {
  auto st = db.prepare(sql).value();
  EXPECT_TRUE(st.step().value_or(false)) << sql;
  return st.get_text(0);
}

using vl::testing::read_file;

// A song library opened the way the set-up step opens it, and the song commands.
class SongCommands : public ::testing::Test {
 protected:
  // The seed has to be written before open_library, which copies it. It holds no songs and is at
  // version 0, so each test starts from an empty, freshly migrated library.
  void SetUp() override {
    vl::testing::shared_log_folder();
    seed_ = tmp_ / "seed.db";
    write_old_library(seed_, 0, {});
    open_library();
    register_song_commands(registry_);
  }

  // Puts the connection into dbs_, where the commands find it. A second call opens the library
  // already there, without copying the seed again, and replaces the connection.
  void open_library() {
    auto conn = open_songs_db(tmp_ / "app" / "songs.db", seed_);
    ASSERT_TRUE(conn) << conn.error();
    *dbs_.songs_db.lock().value() = std::move(*conn);
  }

  // Hands back errors as they are, for tests that expect a command to fail; ok is for calls that
  // must succeed.
  Result<OJson> call(const std::string& name, Json args = Json::object()) {
    return vl::testing::run_named(registry_, name, std::move(args), &dbs_, &host_);
  }

  // Fails the test when the call fails; answers its value.
  OJson ok(const std::string& name, Json args = Json::object()) {
    auto r = call(name, std::move(args));
    EXPECT_TRUE(r) << name << ": " << (r ? "" : r.error().message);
    // After a failure the value is null, which search_ids reads as no hits.
    return r ? *r : OJson();
  }

  // The answer of create_song is the new song's id.
  std::int64_t create(const std::string& title, const std::string& body, const std::string& lang = "en") {
    return ok("create_song", {{"song", {{"title", title}, {"lang", lang}, {"body", body}}}}).get<std::int64_t>();
  }

  // Ids keep the order of the answer, so tests can check ranking. By default lang is sent as JSON
  // null.
  std::vector<std::int64_t> search_ids(const std::string& query, Json lang = nullptr) {
    std::vector<std::int64_t> ids;
    for (const auto& h : ok("search_songs", {{"query", query}, {"lang", lang}})) ids.push_back(h["id"].get<std::int64_t>());
    return ids;
  }

  // Declared first and so destroyed last, after dbs_ has let go of the connection to the file
  // inside it.
  vl::testing::TempDir tmp_;
  std::filesystem::path seed_;
  Dbs dbs_;
  vl::testing::RecordingHost host_;
  CommandRegistry registry_;
};

}  // namespace vl::lyrics::testing
