// An events store opened and migrated as the set-up step does it, its media
// folder, and the theme commands, for tests of the theme commands and files.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/sqlite.h"
#include "events/events_migration.h"
#include "lib/command.h"
#include "lib/dbs.h"
#include "support/files.h"
#include "support/log_folder.h"
#include "support/recording_host.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "themes/theme_commands.h"
#include "themes/theme_json.h"

namespace vl::themes::testing {

// A PNG's signature followed by filler: what the library takes for a picture.
inline std::string png_bytes(std::size_t size, char fill = 'p') {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  if (size < bytes.size()) return bytes.substr(0, size);
  bytes.resize(size, fill);
  return bytes;
}

// A layer of any kind with its media id and members.
inline Layer layer_of(std::string id, std::string kind, std::optional<std::int64_t> media = std::nullopt,
                      std::vector<Layer> children = {}) {
  Layer l;
  l.id = std::move(id);
  l.kind = std::move(kind);
  l.media_id = media;
  l.children = std::move(children);
  return l;
}
inline Layer image_layer(std::string id, std::optional<std::int64_t> media) {
  return layer_of(std::move(id), "image", media);
}

// The default theme with a background of that mode and media id, and these layers.
inline Theme theme_showing(std::string mode, std::optional<std::int64_t> background, std::vector<Layer> layers) {
  Theme t = default_theme();
  t.background.mode = std::move(mode);
  t.background.media_id = background;
  t.layers = std::move(layers);
  return t;
}

inline void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class ThemeCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    vl::testing::shared_log_folder();
    open_store(dbs_, tmp_ / "app");
    register_theme_commands(registry_);
  }

  // A profile's store and media folder under `app`, as a fresh start leaves them.
  static void open_store(Dbs& dbs, const std::filesystem::path& app) {
    std::filesystem::create_directories(app);
    auto conn = sqlite::Connection::open(app / "events.db");
    ASSERT_TRUE(conn) << conn.error();
    ASSERT_TRUE(events::migrate_events_db(*conn));
    *dbs.events_db.lock().value() = std::move(*conn);
    dbs.media_dir = app / "media";
  }

  Result<OJson> call(const std::string& name, Json args = Json::object()) { return call_in(dbs_, name, std::move(args)); }
  Result<OJson> call_in(Dbs& dbs, const std::string& name, Json args = Json::object()) {
    return vl::testing::run_named(registry_, name, std::move(args), &dbs, &host_);
  }
  OJson ok(const std::string& name, Json args = Json::object()) {
    auto r = call(name, std::move(args));
    EXPECT_TRUE(r) << name << ": " << (r ? "" : r.error().message);
    return r ? *r : OJson();
  }
  std::string error(const std::string& name, Json args = Json::object()) {
    auto r = call(name, std::move(args));
    EXPECT_FALSE(r) << name << " answered " << (r ? r->dump() : "");
    return r ? "" : r.error().message;
  }

  static Json theme_arg(const Theme& theme) { return Json::parse(serialize_theme(theme)); }
  std::int64_t create(const std::string& name, const Theme& theme = default_theme()) {
    return ok("create_theme", {{"name", name}, {"theme", theme_arg(theme)}}).get<std::int64_t>();
  }

  // The store, held by the test until release_db().
  sqlite::Connection& db() {
    if (!db_guard_) db_guard_.emplace(dbs_.events_db.lock().value());
    return db_guard_->get();
  }
  void release_db() { db_guard_.reset(); }
  std::int64_t query_int(const std::string& sql) {
    auto v = db().query_int(sql);
    release_db();
    EXPECT_TRUE(v) << sql << ": " << (v ? "" : v.error().message);
    return v.value_or(-1);
  }
  void exec(const std::string& sql) {
    auto r = db().exec(sql);
    release_db();
    ASSERT_TRUE(r) << sql << ": " << r.error();
  }

  // A library row with its file, written directly as an earlier import left it.
  std::int64_t add_media(const std::string& kind, const std::string& name, std::string_view bytes,
                         const std::string& ext = "png") {
    std::filesystem::create_directories(dbs_.media_dir);
    auto st = db().prepare("INSERT INTO media (kind, name, bytes) VALUES (?1, ?2, ?3)").value();
    st.bind_all(kind, name, static_cast<std::int64_t>(bytes.size()));
    EXPECT_TRUE(st.run());
    std::int64_t id = db().last_insert_rowid();
    std::string file = std::to_string(id) + "." + ext;
    auto up = db().prepare("UPDATE media SET file=?1 WHERE id=?2").value();
    up.bind_all(file, id);
    EXPECT_TRUE(up.run());
    release_db();
    write_bytes(dbs_.media_dir / file, bytes);
    return id;
  }

  vl::testing::TempDir tmp_;
  Dbs dbs_;
  vl::testing::RecordingHost host_;
  CommandRegistry registry_;
  std::optional<Guarded<sqlite::Connection>::Guard> db_guard_;
};

}  // namespace vl::themes::testing
