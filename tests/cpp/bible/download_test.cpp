/*
 * Runs Bible downloads and removals through the commands against a test server, then compares the
 * answer, the registry, the folder and the progress events. A test first sets the server's routes
 * with an offer helper, then starts the download, which asks the catalogue before it fetches the
 * file. Failures come from odd routes, from a file system with injected faults, or from a child
 * process killed at a chosen step. Through them one rule is checked: the installed version stays
 * usable until a complete, valid file has taken its place.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "bible/bible_download.h"
#include "bible/registry.h"
#include "catalogue_env.h"
#include "support/eventually.h"
#include "support/fault_file_system.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace vl::bible {
namespace {

using vl::testing::eventually;
using vl::testing::FaultFileSystem;

class Downloads : public testing::CatalogueEnv {
 protected:
  // A service that waits for a held or stalled answer as long as the test needs, however slow the machine.
  static BibleDownloadConfig patient() {
    auto c = config();
    c.site.read_timeout = 10min;
    return c;
  }

  // The file of a revision, its verses marked with the word.
  fs::path bible_file(const std::string& id, std::int64_t revision, const std::string& word) {
    auto b = testing::english_bible("Bible " + id, word);
    b.revision = revision;
    fs::path path = tmp / "served" / (id + "-" + std::to_string(revision) + ".sqlite");
    // Files are kept per id and revision, so a later call with the same pair returns the first
    // file and ignores its word. This lets a test ask for the size of the very file that was
    // served.
    if (!fs::exists(path)) testing::write_bible(path, b);
    return path;
  }

  // The catalogue offering the id, its file answered by the route.
  void offer(const std::string& id, Json file_route, Json more = Json::object()) {
    Json routes = {{"/v1/bibles", {{"body", Json::array({entry(id)}).dump()}}},
                   {"/files/" + id + ".sqlite", std::move(file_route)}};
    routes.update(more);
    server->set_routes(routes);
  }
  void offer_revision(const std::string& id, std::int64_t revision, const std::string& word) {
    offer(id, {{"file", bible_file(id, revision, word).string()}});
  }

  Result<OJson> download(const std::string& id) { return call("download_bible", {{"id", id}}); }
  Result<OJson> remove(const std::string& id) { return call("remove_bible", {{"id", id}}); }

  std::vector<Json> progress() {
    std::vector<Json> out;
    for (const auto& e : host.events) {
      EXPECT_EQ(e.label, "");  // to every window
      if (e.name == "bible:progress") out.push_back(e.payload);
    }
    // Emptied on each call, so a result holds just the events since the previous call.
    host.events.clear();
    return out;
  }

  std::set<std::string> files_in(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    // A missing folder sets the error code and ends the loop at once, so it reads the same as an
    // empty folder.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      names.insert(it->path().filename().string());
    return names;
  }

  // The revision registered under the id, or -1.
  std::int64_t revision_of(const std::string& id) {
    auto list = bible_versions(dbs).value();
    // A version that is listed but not removable gives -2, which tells a built-in one from one
    // that is missing.
    for (const auto& v : list)
      if (v.id == id) return v.removable ? v.revision : -2;
    return -1;
  }

  // How many verses of the version's open file carry the word.
  static std::int64_t verses_with(const BibleHandle& h, const std::string& word) {
    auto db = h->db.lock().value();
    // Fixture texts start with the word and a space, as in "first JHN 3:16". The query goes
    // through the given handle and not the registry, so it still reads a version that has been
    // replaced.
    return db->db().query_int("SELECT count(*) FROM verses WHERE versetexts LIKE '" + word + " %'").value();
  }

  bool reading(const std::string& id, const std::string& word) {
    auto r = call("bible_chapter", {{"translations", {id}}, {"book", "JHN"}, {"chapter", 3}});
    return r && r->dump().find(word + " JHN 3:16") != std::string::npos;
  }

  bool downloading(const std::string& id) { return dbs.bible_downloads.lock().value()->contains(id); }
};

TEST_F(Downloads, ListsDownloadsUsesReplacesAndRemovesAVersion) {
  install("kjv", testing::english_bible("Built in"), false);
  offer_revision("web", 1, "first");
  EXPECT_EQ(call("remote_bibles").value()[0]["id"], "web");
  // The download in the message runs only if the assertion fails, so one download accounts for the
  // events counted below.
  ASSERT_TRUE(download("web")) << download("web").error();
  EXPECT_EQ(revision_of("web"), 1);
  EXPECT_TRUE(reading("web", "first"));
  auto size = fs::file_size(bible_file("web", 1, "first"));
  auto events = progress();
  ASSERT_EQ(events.size(), 1u);  // a small file: only the last event
  EXPECT_EQ(events[0], (Json{{"id", "web"}, {"done", size}, {"total", size}}));
  EXPECT_EQ(files_in(dbs.bibles_dir), (std::set<std::string>{"web.sqlite"}));

  // A newer revision while a command still reads the old one.
  BibleHandle held = open_bible(dbs, "web").value();
  // The stream below does not create folders, and without the index file the later check for its
  // removal would prove nothing.
  fs::create_directories(dbs.search_dir);
  std::ofstream(search_index_path(dbs, "web")) << "old index";
  offer_revision("web", 2, "second");
  auto replaced = download("web");
  ASSERT_TRUE(replaced) << replaced.error();
  EXPECT_EQ(revision_of("web"), 2);
  EXPECT_TRUE(reading("web", "second"));
  EXPECT_GT(verses_with(held, "first"), 0);  // the old reader keeps its file
  EXPECT_FALSE(fs::exists(search_index_path(dbs, "web")));
  EXPECT_EQ(files_in(dbs.bibles_dir), (std::set<std::string>{"web.sqlite"}));
  held.reset();

  std::ofstream(search_index_path(dbs, "web")) << "index";
  ASSERT_TRUE(remove("web"));
  EXPECT_EQ(revision_of("web"), -1);
  EXPECT_FALSE(reading("web", "second"));
  EXPECT_TRUE(files_in(dbs.bibles_dir).empty());
  EXPECT_FALSE(fs::exists(search_index_path(dbs, "web")));

  // In turn: just removed, built in, not installed, and a path leading out of the folder. They
  // share one message.
  for (const char* id : {"web", "kjv", "nothing", "../kjv"}) {
    auto r = remove(id);
    ASSERT_FALSE(r) << id;
    EXPECT_EQ(r.error().message, kCannotRemove) << id;
  }
  EXPECT_EQ(revision_of("kjv"), -2);
  EXPECT_TRUE(fs::exists(dbs.data_dir / "kjv.sqlite"));
}

TEST_F(Downloads, RefusesIdsBeforeReservingThemOrAskingTheService) {
  install("kjv", testing::english_bible("Built in"), false);
  offer_revision("web", 1, "first");
  struct Case {
    std::string id;
    const char* error;
  };
  const Case cases[] = {
      {"", kNotInCatalog},         {"Web", kNotInCatalog},    {"../web", kNotInCatalog},
      {"web.sqlite", kNotInCatalog}, {"we b", kNotInCatalog}, {"web/", kNotInCatalog},
      {"kjv", kComesWithProgram},
  };
  int logged_before = vl::testing::error_line_count();
  for (const auto& c : cases) {
    auto r = download(c.id);
    ASSERT_FALSE(r) << c.id;
    EXPECT_EQ(r.error().message, c.error) << c.id;
  }
  EXPECT_EQ(vl::testing::error_line_count(), logged_before);
  // The server has a working offer for "web" at this point, so zero requests shows that the
  // refusal came before the catalogue was asked.
  EXPECT_EQ(server->take_requests().size(), 0u);
  EXPECT_TRUE(dbs.bible_downloads.lock().value()->empty());
  EXPECT_FALSE(fs::exists(dbs.bibles_dir));

  // Offered ids only: the catalogue is asked, the file is not.
  server->set_routes({{"/v1/bibles", {{"body", Json::array({entry("web", {{"downloadable", false}}), entry("tamil")}).dump()}}}});
  EXPECT_EQ(download("web").error().message, kNotInCatalog);
  EXPECT_EQ(server->take_requests().size(), 1u);
  server->set_routes(Json::object());
  EXPECT_TRUE(download("web").error().message.starts_with("Could not reach the Bible catalog: "));
  // Both attempts got past the id check, so this shows that failing later leaves no reservation
  // behind.
  EXPECT_TRUE(dbs.bible_downloads.lock().value()->empty());
}

TEST_F(Downloads, ReportsProgressEveryQuarterMebibyteAndOnceAtTheEnd) {
  constexpr std::uint64_t kBytes = 4 * kProgressStep + 1000;
  for (bool announced : {true, false}) {
    Json route = {{"fill", {{"text", "not a bible "}, {"bytes", kBytes}}}, {"chunkBytes", 10'000}};
    if (!announced) route["contentLength"] = nullptr;
    offer("web", route);
    auto r = download("web");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, kNotAValidBible);
    auto events = progress();
    // A step event can come up to 65,535 bytes late, and these delays add up, so the fourth step
    // may lie past the end. Three step events and the last one are then the least.
    ASSERT_GE(events.size(), 4u) << announced;
    std::uint64_t last = 0;
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
      auto done = events[i]["done"].get<std::uint64_t>();
      EXPECT_GE(done - last, kProgressStep) << i;
      EXPECT_LT(done - last, kProgressStep + 65'536) << i;  // sent at the first piece past the step
      EXPECT_EQ(events[i]["total"], announced ? kBytes : 0) << i;
      last = done;
    }
    // By now last holds the count of the final step event. A rest of a full step or more would
    // mean that a step passed without an event.
    EXPECT_TRUE(kBytes - last < kProgressStep || last == kBytes) << "an event was skipped near the end";
    // The total is known by then even when no length was announced, and the event is sent although
    // the file turns out not to be a Bible.
    EXPECT_EQ(events.back(), (Json{{"id", "web"}, {"done", kBytes}, {"total", kBytes}}));
    EXPECT_TRUE(files_in(dbs.bibles_dir).empty());
  }
}

TEST_F(Downloads, RefusesFilesLargerThanABibleShouldBe) {
  FaultFileSystem files;
  dbs.files = &files;
  auto small = config();
  small.max_bytes = 300'000;
  use(small);
  struct Case {
    const char* what;
    std::uint64_t bytes;
    bool announced;
    const char* error;
    bool part_created;
  };
  // The cap itself is allowed: 300,000 bytes pass the size check and fail later for not being a
  // Bible. One byte more is refused, before a part file exists if the length was announced, and
  // after it was created if not.
  const Case cases[] = {
      {"announced one byte over", 300'001, true, kTooLarge, false},
      {"streamed one byte over", 300'001, false, kTooLarge, true},
      {"streamed at the cap", 300'000, false, kNotAValidBible, true},
  };
  for (const auto& c : cases) {
    Json route = {{"fill", {{"text", "x"}, {"bytes", c.bytes}}}};
    if (!c.announced) route["contentLength"] = nullptr;
    offer("web", route);
    auto before = files.ops().size();
    auto r = download("web");
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().message, c.error) << c.what;
    // Operations pile up over the cases, so counting starts at the length noted before this
    // download. The count becomes true when at least one part file was created.
    bool created = std::count(files.ops().begin() + before, files.ops().end(), FaultFileSystem::Op::CreateExclusive);
    EXPECT_EQ(created, c.part_created) << c.what;
    EXPECT_TRUE(files_in(dbs.bibles_dir).empty()) << c.what;
  }

  // The program's own cap, announced by a server that would send little.
  use(config());
  offer("web", {{"body", "x"}, {"contentLength", kMaxBibleBytes + 1}});
  auto before = files.ops().size();
  EXPECT_EQ(download("web").error().message, kTooLarge);
  // No file operation at all: the announced length alone is enough to refuse.
  EXPECT_EQ(files.ops().size(), before);
  progress();
}

TEST_F(Downloads, AFailedDownloadLeavesTheInstalledVersionAsItWas) {
  FaultFileSystem files;
  offer_revision("web", 1, "first");
  ASSERT_TRUE(download("web"));
  const fs::path newer = bible_file("web", 2, "second");
  const std::string reach = "Could not reach the Bible server: ";
  struct Case {
    const char* what;
    Json route;
    std::string error;  // the start of the message
    std::function<void()> arrange = [] {};
    // True where the file system's own message is passed on: a failed write or create is logged
    // once. Failed sync and rename are answered with kCouldNotSave and add no line.
    bool logged = false;
  };
  const Case cases[] = {
      {"a web page", {{"body", "<!doctype html><title>Sign in</title>"}}, kNotAValidBible},
      {"no file", {{"status", 404}}, reach + "the server answered with status 404"},
      {"a cut connection", {{"file", newer.string()}, {"dropAfter", 10'000}}, "Download failed: "},
      // silent after the head; the read time-out gives the head seconds to come first
      {"a silent server", {{"file", newer.string()}, {"hangAfter", 10'000}}, "Download failed: nothing arrived"},
      {"a redirect away", {{"status", 302}, {"headers", {{"location", server->url("/x", "other.localhost")}}}},
       "The server sent us somewhere we do not trust."},
      {"a failed rename", {{"file", newer.string()}}, kCouldNotSave,
       [&] { files.fail_next(FaultFileSystem::Op::Rename); }},
      {"a failed sync", {{"file", newer.string()}}, kCouldNotSave, [&] { files.fail_next(FaultFileSystem::Op::Sync); }},
      {"a failed write", {{"file", newer.string()}}, FaultFileSystem::kInjected,
       [&] { files.fail_next(FaultFileSystem::Op::Write); }, true},
      {"a part file that cannot be made", {{"file", newer.string()}}, FaultFileSystem::kInjected,
       [&] { files.fail_next(FaultFileSystem::Op::CreateExclusive); }, true},
  };
  for (const auto& c : cases) {
    dbs.files = &files;
    use(config());
    c.arrange();
    offer("web", c.route);
    int logged_before = vl::testing::error_line_count();
    auto r = download("web");
    ASSERT_FALSE(r) << c.what;
    EXPECT_TRUE(r.error().message.starts_with(c.error)) << c.what << ": " << r.error();
    EXPECT_EQ(vl::testing::error_line_count() - logged_before, c.logged ? 1 : 0) << c.what;
    EXPECT_EQ(revision_of("web"), 1) << c.what;
    EXPECT_TRUE(reading("web", "first")) << c.what;
    EXPECT_EQ(files_in(dbs.bibles_dir), (std::set<std::string>{"web.sqlite"})) << c.what;
    // A reservation left behind would make the next case fail with the message for a running
    // download.
    EXPECT_FALSE(downloading("web")) << c.what;
  }
}

TEST_F(Downloads, OneDownloadOfAnIdAtATime) {
  offer_revision("web", 1, "first");
  ASSERT_TRUE(download("web"));
  // The file waits until the other calls have been answered.
  offer("web", {{"file", bible_file("web", 2, "second").string()}, {"gate", "second"}});
  use(patient());
  Result<OJson> first;
  std::thread running([&] { first = download("web"); });
  // The other thread must hold the reservation first. Otherwise the call below could take it and
  // wait at the gate that this thread opens later.
  ASSERT_TRUE(eventually([&] { return downloading("web"); }));
  EXPECT_EQ(download("web").error().message, kAlreadyDownloading);
  EXPECT_EQ(remove("web").error().message, kRemoveWhileDownloading);
  server->open_gate("second");
  running.join();
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(revision_of("web"), 2);
  EXPECT_FALSE(downloading("web"));
  EXPECT_TRUE(remove("web"));
}

// A file system that kills its process at one step, as a power switch or the
// operator's kill would, after everything before that step went through.
class KillingFileSystem : public FileSystem {
 public:
  // Without a step nothing matches in die_at, so the process lives until it is killed from
  // outside.
  explicit KillingFileSystem(std::optional<FaultFileSystem::Op> at) : at_(at) {}
  Result<int> create_exclusive(const fs::path& p) override {
    die_at(Op::CreateExclusive);
    return real().create_exclusive(p);
  }
  Status write(int fd, std::string_view b) override {
    die_at(Op::Write);
    return real().write(fd, b);
  }
  Status sync(int fd) override {
    die_at(Op::Sync);
    return real().sync(fd);
  }
  Status close(int fd) override {
    die_at(Op::Close);
    return real().close(fd);
  }
  Status rename(const fs::path& from, const fs::path& to) override {
    die_at(Op::Rename);
    return real().rename(from, to);
  }
  Status sync_folder(const fs::path& dir) override {
    die_at(Op::SyncFolder);
    return real().sync_folder(dir);
  }
  Status remove(const fs::path& p) override {
    die_at(Op::Remove);
    return real().remove(p);
  }
  Result<std::uint64_t> copy_data(int from, int to, std::uint64_t limit) override {
    die_at(Op::CopyData);
    return real().copy_data(from, to, limit);
  }

 private:
  using Op = FaultFileSystem::Op;
  static FileSystem& real() { return real_file_system(); }
  void die_at(Op op) const {
    // SIGKILL cannot be caught, so no destructor or cleanup of the download runs, and the folder
    // stays as it was at that moment.
    if (op == at_) ::raise(SIGKILL);
  }
  std::optional<Op> at_;
};

TEST_F(Downloads, AKilledDownloadOrInstallLosesNoVersionAndLeavesNoStrayFile) {
  offer_revision("web", 1, "first");
  ASSERT_TRUE(download("web"));
  const fs::path newer = bible_file("web", 2, "second");
  using Op = FaultFileSystem::Op;
  struct Case {
    const char* what;
    Json route;
    std::optional<Op> kill_at;  // none: killed from outside while the body trickles in
    std::int64_t revision_after;
  };
  // The rename is the dividing line. A kill at Op::SyncFolder comes after it and finds revision 2
  // in place; a kill at an earlier step leaves revision 1.
  const Case cases[] = {
      {"during the transfer", {{"file", newer.string()}, {"hangAfter", 10'000}}, std::nullopt, 1},
      {"before the new file is synced", {{"file", newer.string()}}, Op::Sync, 1},
      {"before the rename", {{"file", newer.string()}}, Op::Rename, 1},
      {"after the rename", {{"file", newer.string()}}, Op::SyncFolder, 2},
  };
  for (const auto& c : cases) {
    offer("web", c.route);
    // A case may leave revision 2 behind, and the next outcome could then not be told from the old
    // one. The case's route is set once more afterwards because offer_revision replaced it.
    if (revision_of("web") != 1) {  // back to the first revision
      offer_revision("web", 1, "first");
      ASSERT_TRUE(download("web"));
      offer("web", c.route);
    }
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child works on its own copy of the registry. If the download returns instead of being
    // killed, _exit ends the child with a normal status, and the signal check below fails.
    if (child == 0) {
      KillingFileSystem files(c.kill_at);
      dbs.files = &files;
      (void)download_bible(dbs, host, patient(), "web");
      ::_exit(0);
    }
    const fs::path part = dbs.bibles_dir / "web.sqlite.part";
    if (!c.kill_at) {
      ASSERT_TRUE(eventually([&] {
        std::error_code ec;
        // On error file_size returns the largest value, so the size test alone would pass for a
        // missing part file. At 10,000 bytes the server goes silent, which puts the kill in
        // mid-transfer.
        return fs::file_size(part, ec) >= 10'000 && !ec;
      })) << c.what;
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << c.what;

    // The next start.
    remove_old_bible_files(dbs.bibles_dir);
    // The parent's registry knows nothing of the child's work, so the state is read from the
    // folders.
    auto found = scan_installed_bibles(dbs.data_dir, dbs.bibles_dir);
    ASSERT_EQ(found.list.size(), 1u) << c.what;
    EXPECT_EQ(found.list[0].revision, c.revision_after) << c.what;
    EXPECT_EQ(files_in(dbs.bibles_dir), (std::set<std::string>{"web.sqlite"})) << c.what;
    // Puts the handle found on disk in place of the old one, so that revision_of in the next round
    // reports what is there.
    ASSERT_TRUE(unregister_bible(dbs, "web"));
    for (auto& [id, handle] : found.handles) ASSERT_TRUE(register_bible(dbs, {found.list[0], handle}));
  }
}

}  // namespace
}  // namespace vl::bible
