/*
 * Runs the media commands by name, as the app would, against a real events store and media folder
 * in a temporary directory. Files are imported through the command, and the tests then look at
 * three places that have to agree: the JSON answer, the database rows and the files on disk. A
 * hooked file system injects faults at chosen steps. Many tests also compare the number of logged
 * error lines before and after, because plain refusals must stay out of the log while real
 * failures must reach it.
 */
#include "media/media_commands.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "media/media.h"
#include "media_fixtures.h"
#include "support/files.h"
#include "support/log_folder.h"
#include "support/recording_host.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "themes/theme_json.h"
#include "themes/theme_media.h"

namespace vl::media {
namespace {

namespace fs = std::filesystem;
using testing::error_line_count;
using testing::write_media;

// Each test gets its own store, folder and registry. Members are destroyed in reverse order, so
// tmp_ comes first to keep the directory in place until the store in dbs_ has been closed.
class MediaCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::shared_log_folder();
    *dbs_.events_db.lock().value() = testing::open_events_store(tmp_ / "events.db");
    dbs_.media_dir = tmp_ / "media";
    dbs_.files = &files_;
    // The theme count is handed in as a function, which media_usage needs for its "themes" number.
    register_media_commands(registry_, themes::count_themes_using_media);
  }
  Result<OJson> call(const std::string& name, Json args = Json::object()) {
    return testing::run_named(registry_, name, std::move(args), &dbs_, &host_);
  }
  // For calls that must succeed. A failure is recorded but does not stop the test; the caller then
  // goes on with an empty value.
  OJson ok(const std::string& name, Json args = Json::object()) {
    auto r = call(name, std::move(args));
    EXPECT_TRUE(r) << name << ": " << r.error();
    return r ? *r : OJson();
  }
  // A thumbnail travels as a raw body with headers, not as JSON arguments, so the invocation is
  // built by hand instead of through call.
  Result<OJson> thumb(std::optional<std::vector<unsigned char>> body, std::map<std::string, std::string> headers) {
    CommandCall c(Invocation{"save_media_thumb", "main", Json::object(), std::move(body), std::move(headers)}, &dbs_,
                  &host_);
    return run_command(registry_.find("save_media_thumb")->body, c);
  }
  // The lock ends with this function, leaving the store free for the next command. A failed ASSERT
  // here returns from exec alone; the calling test carries on.
  void exec(const std::string& sql) {
    auto db = dbs_.events_db.lock().value();
    ASSERT_TRUE(db->exec(sql)) << sql;
  }
  std::int64_t query(const std::string& sql) { return dbs_.events_db.lock().value()->query_int(sql).value(); }
  // First column of the first row. A missing row and an SQL NULL both give "NULL", so a test can't
  // tell them apart by this.
  std::string text(const std::string& sql) {
    auto db = dbs_.events_db.lock().value();
    auto st = db->prepare(sql).value();
    return st.step().value() && !st.is_null(0) ? st.get_text(0) : "NULL";
  }
  // Imports a fixture of that head through the command; answers its record.
  OJson add(const std::string& file, const std::string& head = testing::kPngHead) {
    write_media(tmp_ / "in" / file, head);
    auto out = ok("import_media_paths", {{"paths", {(tmp_ / "in" / file).string()}}});
    EXPECT_EQ(out[0]["error"], nullptr) << out.dump();
    return out[0]["item"];
  }
  std::vector<std::int64_t> listed_ids() {
    std::vector<std::int64_t> ids;
    for (const auto& m : ok("list_media")) ids.push_back(m["id"].get<std::int64_t>());
    return ids;
  }
  // Starts with the JPEG marker FF D8 FF and fills up with 0x42. A size under 3 cuts the marker
  // short, which the tests use as an invalid picture.
  static std::vector<unsigned char> jpeg(std::size_t size) {
    std::vector<unsigned char> b(size, 0x42);
    for (std::size_t i = 0; i < std::min<std::size_t>(3, size); ++i) b[i] = i == 1 ? 0xD8 : 0xFF;
    return b;
  }

  testing::TempDir tmp_;
  // dbs_.files points at this object, so hooks and failures set here act on the file work of the
  // commands.
  testing::HookedFileSystem files_;
  Dbs dbs_;
  testing::RecordingHost host_;
  CommandRegistry registry_;
};

TEST_F(MediaCommands, ImportAnswersOneOutcomePerPathInOrder) {
  fs::create_directories(tmp_ / "in" / "folder");
  write_media(tmp_ / "in" / "a.png", testing::kPngHead);
  write_media(tmp_ / "in" / "b.mp3", testing::kMp3Head);
  write_media(tmp_ / "in" / "c.webm", testing::kWebmHead);
  write_media(tmp_ / "in" / "later.png", testing::kPngHead);
  // The last path vanishes while the first is being copied.
  files_.before_create = [&] { fs::remove(tmp_ / "in" / "later.png"); };
  int errors = error_line_count();
  auto out = ok("import_media_paths", {{"paths", {(tmp_ / "in" / "a.png").string(), (tmp_ / "in" / "folder").string(),
                                                  (tmp_ / "in" / "b.mp3").string(), (tmp_ / "in" / "c.webm").string(),
                                                  (tmp_ / "in" / "later.png").string()}}});
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0]["item"]["kind"], "image");
  EXPECT_EQ(out[0]["error"], nullptr);
  // A refusal is part of the answer: the command succeeds and the item is null for that path.
  EXPECT_EQ(out[1].dump(), R"({"item":null,"error":"\"folder\" is not a file."})");
  EXPECT_EQ(out[2]["item"]["kind"], "audio");
  EXPECT_EQ(out[3]["item"]["name"], "c");
  EXPECT_EQ(out[4].dump(), R"({"item":null,"error":"Could not read \"later.png\"."})");
  // The refused folder between the two files used up no id.
  EXPECT_EQ(out[2]["item"]["id"].get<std::int64_t>(), out[0]["item"]["id"].get<std::int64_t>() + 1);
  EXPECT_EQ(error_line_count(), errors) << "refusals are not logged";

  EXPECT_EQ(ok("import_media_paths", {{"paths", Json::array()}}), OJson::array());
  EXPECT_EQ(call("import_media_paths").error(),
            "invalid args `paths` for command `import_media_paths`: command import_media_paths missing required key "
            "paths");
  // paths has to be an array of strings; neither a single string nor numbers are converted.
  EXPECT_FALSE(call("import_media_paths", {{"paths", "/a.png"}}));
  EXPECT_FALSE(call("import_media_paths", {{"paths", {1, 2}}}));
}

TEST_F(MediaCommands, AnUnreadableSourceIsRefusedOnItsOwn) {
  // Root reads every file: the import runs in a child without privileges.
  fs::permissions(tmp_.path(), fs::perms::all);
  write_media(tmp_ / "in" / "a.png", testing::kPngHead);
  write_media(tmp_ / "in" / "locked.png", testing::kPngHead);
  fs::permissions(tmp_ / "in", fs::perms::all);
  fs::permissions(tmp_ / "in" / "locked.png", fs::perms::none);
  // Created ahead with open permissions, because the unprivileged child has to write its copy
  // there and update the database in the same tree.
  fs::create_directories(dbs_.media_dir);
  fs::permissions(dbs_.media_dir, fs::perms::all);
  fs::permissions(tmp_ / "events.db", fs::perms::all);
  const fs::path answer = tmp_ / "answer.json";
  // The statement runs in a child process, so nothing it changes in memory comes back; the answer
  // is passed through a file. The group is given up before the user, since after setresuid the
  // process may no longer change its group. Exit code 3 means that dropping privileges failed.
  // Without root the test runs as the current user.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0))
          std::exit(3);
        auto r = call("import_media_paths",
                      {{"paths", {(tmp_ / "in" / "locked.png").string(), (tmp_ / "in" / "a.png").string()}}});
        std::ofstream(answer) << (r ? r->dump() : r.error().message);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  auto out = OJson::parse(testing::read_file(answer));
  EXPECT_EQ(out[0].dump(), R"({"item":null,"error":"Could not read \"locked.png\"."})");
  EXPECT_EQ(out[1]["item"]["name"], "a");
}

TEST_F(MediaCommands, AFaultInOnePathIsReportedForItAndTheOthersStillCount) {
  write_media(tmp_ / "in" / "a.png", testing::kPngHead);
  write_media(tmp_ / "in" / "b.png", testing::kPngHead);
  // The hook fires for the first file created and not again, so a.png meets the exception and
  // b.png is imported normally.
  files_.before_create = [] { throw std::runtime_error("out of memory"); };
  int errors = error_line_count();
  auto out = ok("import_media_paths", {{"paths", {(tmp_ / "in" / "a.png").string(), (tmp_ / "in" / "b.png").string()}}});
  EXPECT_EQ(out[0].dump(), R"({"item":null,"error":"Could not import \"a.png\": out of memory"})");
  EXPECT_EQ(out[1]["item"]["name"], "b");
  EXPECT_EQ(error_line_count(), errors + 1) << "a fault is logged";
  // The failed import left no row behind; the single one belongs to b.png.
  EXPECT_EQ(query("SELECT count(*) FROM media"), 1);
}

TEST_F(MediaCommands, APoisonedStoreFailsEachPathWithoutALogLineAndKeepsNoCopy) {
  write_media(tmp_ / "in" / "a.png", testing::kPngHead);
  // From here on, taking the store's lock gives an error in place of the database.
  dbs_.events_db.mark_poisoned();
  int errors = error_line_count();
  auto out = ok("import_media_paths", {{"paths", {(tmp_ / "in" / "a.png").string()}}});
  EXPECT_EQ(out[0].dump(), R"({"item":null,"error":"poisoned lock: another task failed inside"})");
  // The import puts the lock error into the outcome of the path and so logs nothing, unlike the
  // commands below, which fail as a whole.
  EXPECT_EQ(error_line_count(), errors);
  EXPECT_TRUE(testing::folder_names(dbs_.media_dir).empty());

  // One set of arguments serves all six commands, since keys that a command does not know are
  // ignored.
  for (const char* name : {"list_media", "rename_media", "media_usage", "delete_media", "touch_media", "mark_media_audio"}) {
    auto r = call(name, {{"id", 1}, {"name", "x"}});
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error(), "poisoned lock: another task failed inside");
  }
  EXPECT_EQ(thumb(jpeg(10), {{"x-id", "1"}}).error(), "poisoned lock: another task failed inside");
  // Six commands from the loop and the thumbnail make seven lines.
  EXPECT_EQ(error_line_count(), errors + 7) << "the lock is logged by every command";
}

TEST_F(MediaCommands, ListingPutsTheMostRecentlyUsedFirstThenTheNewest) {
  EXPECT_EQ(ok("list_media"), OJson::array());
  auto a = add("a.png")["id"].get<std::int64_t>();
  auto b = add("b.png")["id"].get<std::int64_t>();
  auto c = add("c.png")["id"].get<std::int64_t>();
  auto d = add("d.png")["id"].get<std::int64_t>();
  // None has been used yet, so the order falls back to the id, highest first.
  EXPECT_EQ(listed_ids(), (std::vector<std::int64_t>{d, c, b, a}));
  exec("UPDATE media SET last_used='2024-01-01 10:00:00.000' WHERE id=" + std::to_string(a));
  exec("UPDATE media SET last_used='2024-01-01 10:00:00.000' WHERE id=" + std::to_string(b));
  exec("UPDATE media SET last_used='2023-06-01 10:00:00.000' WHERE id=" + std::to_string(c));
  // a and b share the same time, so the higher id b leads. c was used earlier, and d, never used,
  // comes last.
  EXPECT_EQ(listed_ids(), (std::vector<std::int64_t>{b, a, c, d}));
  EXPECT_EQ(ok("touch_media", {{"id", d}}), nullptr);
  EXPECT_EQ(listed_ids(), (std::vector<std::int64_t>{d, b, a, c}));
  // The stored time has the form "2024-01-01 10:00:00.000", which is 23 characters. With a fixed
  // width, sorting as text is sorting by time.
  EXPECT_EQ(text("SELECT length(last_used) FROM media WHERE id=" + std::to_string(d)), "23");
  // Touching an id without a row does nothing and is no error.
  EXPECT_EQ(ok("touch_media", {{"id", 999}}), nullptr);

  auto first = ok("list_media")[0];
  // Comparing the dumped text checks the order of the keys as well as the values. last_used comes
  // from the clock, so it is copied from the answer itself.
  EXPECT_EQ(first.dump(), OJson({{"id", d}, {"kind", "image"}, {"name", "d"},
                                 {"bytes", fs::file_size(tmp_ / "in" / "d.png")},
                                 {"path", (dbs_.media_dir / (std::to_string(d) + ".png")).string()},
                                 {"thumb", nullptr}, {"last_used", first["last_used"]}})
                              .dump());
}

TEST_F(MediaCommands, RenameAnswersItsMessagesUnlogged) {
  auto id = add("a.png")["id"].get<std::int64_t>();
  int errors = error_line_count();
  EXPECT_EQ(ok("rename_media", {{"id", id}, {"name", "  Hymn  "}}), nullptr);
  EXPECT_EQ(ok("list_media")[0]["name"], "Hymn");
  // The name is trimmed first, so one made of blanks counts as empty.
  EXPECT_EQ(call("rename_media", {{"id", id}, {"name", " \n "}}).error(), "Give it a name.");
  EXPECT_EQ(call("rename_media", {{"id", id + 1}, {"name", "x"}}).error(), "Not found");
  EXPECT_EQ(call("rename_media", {{"id", id}}).error(),
            "invalid args `name` for command `rename_media`: command rename_media missing required key name");
  // Just the start is compared, as the rest describes the type mismatch.
  EXPECT_TRUE(call("rename_media", {{"id", "1"}, {"name", "x"}})
                  .error()
                  .message.starts_with("invalid args `id` for command `rename_media`: "));
  EXPECT_EQ(error_line_count(), errors);
}

TEST_F(MediaCommands, AVideoWithoutAPictureIsKeptAsAudioAndNothingElseChangesKind) {
  // An MP4 header makes this a video on import, whatever the name says, and that is the kind the
  // command accepts.
  auto sound = add("sound.mp4", testing::ftyp_head("isom"))["id"].get<std::int64_t>();
  auto picture = add("a.png")["id"].get<std::int64_t>();
  int errors = error_line_count();
  EXPECT_EQ(ok("mark_media_audio", {{"id", sound}}), nullptr);
  auto listed = ok("list_media");
  auto row = std::find_if(listed.begin(), listed.end(), [&](const OJson& m) { return m["id"] == sound; });
  ASSERT_NE(row, listed.end());
  EXPECT_EQ((*row)["kind"], "audio");
  EXPECT_EQ((*row)["thumb"], nullptr);
  EXPECT_EQ((*row)["path"], (dbs_.media_dir / (std::to_string(sound) + ".mp4")).string()) << "the file stays";

  // The first call already made it audio, so a second one is refused like any other file that is
  // not a video.
  EXPECT_EQ(call("mark_media_audio", {{"id", sound}}).error(), "Only a video can be kept as audio.");
  EXPECT_EQ(call("mark_media_audio", {{"id", picture}}).error(), "Only a video can be kept as audio.");
  EXPECT_EQ(text("SELECT kind FROM media WHERE id=" + std::to_string(picture)), "image");
  EXPECT_EQ(call("mark_media_audio", {{"id", picture + 100}}).error(), "Not found");
  EXPECT_EQ(error_line_count(), errors) << "the program's own refusals are not logged";
}

TEST_F(MediaCommands, ThumbnailIdsAreParsedStrictly) {
  // One leading sign is allowed, then digits up to the end of the text. Surrounding blanks are
  // refused rather than trimmed. Both limits of a 64-bit integer pass, and one above the upper
  // limit gives nothing instead of wrapping round.
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"12", 12},
      {"+12", 12},
      {"-3", -3},
      {"0", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"12\t", std::nullopt},
      {"12a", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"1e3", std::nullopt},
      {"\xd9\xa1\xd9\xa2", std::nullopt},  // Arabic-Indic digits
  };
  for (const auto& [header, id] : cases) EXPECT_EQ(parse_media_id_header(header), id) << header;
}

TEST_F(MediaCommands, ThumbnailsAreCheckedInOrderAndStoredOnlyForARow) {
  auto id = add("a.png")["id"].get<std::int64_t>();
  const std::string sid = std::to_string(id);
  int errors = error_line_count();
  EXPECT_EQ(thumb(std::nullopt, {{"x-id", sid}}).error(), "No thumbnail data was received.");
  // The body is checked before the id, so a bad id doesn't show while there is no data.
  EXPECT_EQ(thumb(std::nullopt, {{"x-id", "bad"}}).error(), "No thumbnail data was received.");
  // The id comes next: these two bytes are no valid picture either, but the missing id is what
  // gets reported.
  EXPECT_EQ(thumb(jpeg(2), {}).error(), "Missing id");
  EXPECT_EQ(thumb(jpeg(2), {{"x-id", "12a"}}).error(), "Missing id");
  EXPECT_EQ(thumb(jpeg(2), {{"x-id", sid}}).error(), "Invalid thumbnail.");
  // One byte over the limit of 614,400, which is 600 times 1024.
  EXPECT_EQ(thumb(jpeg(614'401), {{"x-id", sid}}).error(), "Invalid thumbnail.");
  auto png = jpeg(100);
  png[0] = 0x89;
  EXPECT_EQ(thumb(png, {{"x-id", sid}}).error(), "Invalid thumbnail.");
  // The row is looked up last, with a picture that passes the other checks.
  EXPECT_EQ(thumb(jpeg(10), {{"x-id", std::to_string(id + 1)}}).error(), "Not found");
  EXPECT_FALSE(fs::exists(dbs_.media_dir / (std::to_string(id + 1) + "-thumb.jpg"))) << "nothing written without a row";
  EXPECT_EQ(error_line_count(), errors);

  // The smallest and the largest accepted size. The "+" in the header is parsed away, so the file
  // name holds the plain number.
  for (std::size_t size : {std::size_t(3), std::size_t(614'400)}) {
    EXPECT_EQ(*thumb(jpeg(size), {{"x-id", "+" + sid}}), nullptr);
    const auto file = dbs_.media_dir / (sid + "-thumb.jpg");
    EXPECT_EQ(fs::file_size(file), size);
    EXPECT_EQ(ok("list_media")[0]["thumb"], file.string());
  }
  // The row stores the bare file name; list_media puts the media folder in front.
  EXPECT_EQ(text("SELECT thumb FROM media"), sid + "-thumb.jpg");

  // The write is durable: a crash right after it keeps the new picture.
  EXPECT_EQ(*thumb(jpeg(50), {{"x-id", sid}}), nullptr);
  files_.crash();
  EXPECT_EQ(fs::file_size(dbs_.media_dir / (sid + "-thumb.jpg")), 50u);

  // A failed write is answered with the system's text, unlogged, and keeps the old picture.
  files_.fail_next(testing::FaultFileSystem::Op::Rename);
  // The new picture takes its final name by a rename. When that step fails, the 70 new bytes never
  // replace the 50 old ones.
  EXPECT_EQ(thumb(jpeg(70), {{"x-id", sid}}).error(), testing::FaultFileSystem::kInjected);
  EXPECT_EQ(fs::file_size(dbs_.media_dir / (sid + "-thumb.jpg")), 50u);
  EXPECT_EQ(error_line_count(), errors);
}

TEST_F(MediaCommands, UsageCountsEventsItemsAndThemesThatShowTheFile) {
  auto id = add("a.png")["id"].get<std::int64_t>();
  auto other = add("b.png")["id"].get<std::int64_t>();
  const std::string sid = std::to_string(id), so = std::to_string(other);
  EXPECT_EQ(ok("media_usage", {{"id", id}}).dump(), R"({"events":0,"items":0,"themes":0})");
  // The first file is used by events 1 and 2, and a template counts as an event. It is also used
  // by three items of event 1: as picture and background at once, as picture, and as background of
  // a song.
  exec("INSERT INTO events (id, name, bg_mode, bg_media) VALUES (1, 'Sunday', 'media', " + sid + "), "
       "(2, 'Template', 'media', " + sid + "), (3, 'Other', 'media', " + so + ");"
       "UPDATE events SET template=1 WHERE id=2;"
       "INSERT INTO event_items (event_id, position, kind, bg_mode, bg_media, media_id) VALUES "
       "(1, 0, 'image', 'media', " + sid + ", " + sid + "), (1, 1, 'image', 'inherit', NULL, " + sid + "), "
       "(1, 2, 'song', 'media', " + sid + ", NULL), (3, 0, 'video', 'inherit', NULL, " + so + ");");

  themes::Theme background;
  background.background.mode = "image";
  background.background.media_id = id;
  themes::Theme in_group;
  // The picture sits inside a group, so the count has to go down into child layers to find it.
  themes::Layer group = themes::starter_group("Pictures", {0, 0, 50, 50}, {});
  themes::Layer picture;
  picture.id = "p1";
  picture.kind = "image";
  picture.media_id = id;
  group.children.push_back(picture);
  in_group.layers.push_back(group);
  // A colour background still carries the id of an old picture, but doesn't show it, so it must
  // not count.
  themes::Theme colour_with_old_picture;
  colour_with_old_picture.background.mode = "color";
  colour_with_old_picture.background.media_id = id;
  for (const auto& t : {background, in_group, colour_with_old_picture}) {
    auto db = dbs_.events_db.lock().value();
    auto st = db->prepare("INSERT INTO themes (name, json) VALUES ('t', ?)").value();
    st.bind(1, themes::serialize_theme(t));
    ASSERT_TRUE(st.run());
  }
  // The text lacks its last closing brace. A theme that can't be parsed is passed over and does
  // not fail the count.
  exec("INSERT INTO themes (name, json) VALUES ('broken', '{\"background\":{\"mode\":\"image\",\"media_id\":" + sid +
       "}')");

  // The item that uses the file twice counts once, giving 3. The 2 themes are the one with the
  // image background and the one with the group.
  EXPECT_EQ(ok("media_usage", {{"id", id}}).dump(), R"({"events":2,"items":3,"themes":2})");
  EXPECT_EQ(ok("media_usage", {{"id", other}}).dump(), R"({"events":1,"items":1,"themes":0})");
  EXPECT_EQ(ok("media_usage", {{"id", 999}}).dump(), R"({"events":0,"items":0,"themes":0})");
}

TEST_F(MediaCommands, DeleteCommitsFirstThenRemovesTheFiles) {
  auto id = add("a.png")["id"].get<std::int64_t>();
  const std::string sid = std::to_string(id);
  ASSERT_EQ(*thumb(jpeg(10), {{"x-id", sid}}), nullptr);
  exec("INSERT INTO events (id, name, bg_mode, bg_color, bg_media, bg_dim, bg_text, bg_fit) VALUES "
       "(1, 'Sunday', 'media', '#112233', " + sid + ", 40, '#ffffff', 'contain');"
       "INSERT INTO event_items (id, event_id, position, kind, bg_mode, bg_media, bg_dim, media_id) VALUES "
       "(5, 1, 0, 'image', 'media', " + sid + ", 20, " + sid + ");");
  const auto file = dbs_.media_dir / (sid + ".png"), thumb_file = dbs_.media_dir / (sid + "-thumb.jpg");

  // A store that refuses: row, references and files all stay.
  exec("CREATE TEMP TRIGGER keep BEFORE DELETE ON media BEGIN SELECT RAISE(ABORT, 'delete refused'); END");
  int errors = error_line_count();
  // The message of the trigger reaches the caller unchanged.
  EXPECT_EQ(call("delete_media", {{"id", id}}).error(), "delete refused");
  EXPECT_EQ(error_line_count(), errors + 1) << "a store failure is logged";
  // The reference is still there, so clearing references and deleting the row succeed or fail
  // together.
  EXPECT_EQ(text("SELECT bg_mode FROM events"), "media");
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(fs::exists(thumb_file));
  exec("DROP TRIGGER temp.keep");

  // A file that cannot be removed is left behind, and the row still goes.
  files_.fail_next(testing::FaultFileSystem::Op::Remove);
  EXPECT_EQ(ok("delete_media", {{"id", id}}), nullptr);
  EXPECT_EQ(query("SELECT count(*) FROM media"), 0);
  // The one injected failure hit the picture, and the thumbnail was still removed after it.
  EXPECT_EQ(testing::folder_names(dbs_.media_dir), std::vector<std::string>{sid + ".png"});
  // The mode goes back to "inherit" and the media id is cleared, while colour, dimming, text and
  // fit stay. coalesce is needed because joining a NULL would make the whole text NULL.
  EXPECT_EQ(text("SELECT bg_mode || bg_color || coalesce(bg_media, 'null') || bg_dim || bg_text || bg_fit FROM events"),
            "inherit#112233null40#ffffffcontain");
  // The item keeps its own media_id, which now names a deleted row; its background alone is reset.
  EXPECT_EQ(text("SELECT bg_mode || coalesce(bg_media, 'null') || bg_dim || media_id FROM event_items"),
            "inheritnull20" + sid);

  EXPECT_EQ(ok("delete_media", {{"id", id}}), nullptr) << "an id without a row is no error";
  // Still the one line from the refused delete: neither the file left behind nor the repeated call
  // logged an error.
  EXPECT_EQ(error_line_count(), errors + 1);
}

}  // namespace
}  // namespace vl::media
