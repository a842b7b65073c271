// An import cut short by the end of the process: the next start must find the
// library consistent, whatever step the import was at.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include "media/media_import.h"
#include "media/media_leftovers.h"
#include "media_fixtures.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace vl::media {
namespace {

namespace fs = std::filesystem;

// The first two stop the import while the copy still has its temporary name. The last two stop it
// once the rename is done, when the test expects a file with its final name but no row.
enum class KillPoint { MidCopy, BeforeSync, AfterRename, AfterFolderSync };

// Ends the process at one step of an import, as a kill or a power cut would.
class KillingFileSystem : public testing::FaultFileSystem {
 public:
  explicit KillingFileSystem(KillPoint at) : at_(at) {}
  // At MidCopy just 4096 bytes go through before the kill, so a larger file is left partly copied.
  // No return follows, as die() is noreturn.
  Result<std::uint64_t> copy_data(int from, int to, std::uint64_t limit) override {
    if (at_ != KillPoint::MidCopy) return FaultFileSystem::copy_data(from, to, limit);
    (void)FaultFileSystem::copy_data(from, to, 4096);
    die();
  }
  Status sync(int fd) override {
    if (at_ == KillPoint::BeforeSync) die();
    return FaultFileSystem::sync(fd);
  }
  Status rename(const fs::path& from, const fs::path& to) override {
    // The real rename runs before the kill, so the process ends with the file already under its
    // final name.
    auto r = FaultFileSystem::rename(from, to);
    if (at_ == KillPoint::AfterRename) die();
    return r;
  }
  Status sync_folder(const fs::path& dir) override {
    auto r = FaultFileSystem::sync_folder(dir);
    if (at_ == KillPoint::AfterFolderSync) die();
    return r;
  }

 private:
  [[noreturn]] static void die() {
    ::kill(::getpid(), SIGKILL);
    // Keeps the noreturn promise if kill() comes back before the signal has taken effect.
    for (;;) ::pause();
  }
  KillPoint at_;
};

// What a start does to the library before any command runs.
sqlite::Connection start(const fs::path& store, const fs::path& media) {
  auto db = testing::open_events_store(store);
  // Tidying reads and changes the media table, so it needs the migrated store.
  tidy_media_library(db, media);
  return db;
}

TEST(MediaCrash, AnImportKilledAtAnyStepLeavesNoRowWithoutItsFileAndNoLeftover) {
  for (KillPoint at : {KillPoint::MidCopy, KillPoint::BeforeSync, KillPoint::AfterRename, KillPoint::AfterFolderSync}) {
    SCOPED_TRACE(static_cast<int>(at));
    testing::TempDir tmp;
    const fs::path store = tmp / "events.db", media = tmp / "media";
    testing::write_media(tmp / "in" / "kept.png", testing::kPngHead);
    // Over 1 MiB, so the 4096 bytes copied at MidCopy are a small part of it.
    testing::write_media(tmp / "in" / "big.webm", testing::kWebmHead, 1 << 20);
    testing::write_media(tmp / "in" / "next.png", testing::kPngHead, 300);
    std::int64_t kept_id = 0;
    {
      // The connection closes with this block. A SQLite connection must not be carried across a
      // fork, and the death test below starts a child process.
      auto db = start(store, media);
      auto prepared = prepare_media_import(media, (tmp / "in" / "kept.png").string()).value();
      kept_id = finish_media_import(db, media, std::move(prepared)).value().id;
    }

    // The child opens its own connection and dies inside the import. A run that misses its kill
    // point reaches exit(0), which the SIGKILL predicate rejects.
    EXPECT_EXIT(
        {
          auto db = testing::open_events_store(store);
          KillingFileSystem files(at);
          auto prepared = prepare_media_import(media, (tmp / "in" / "big.webm").string(), files);
          if (prepared) (void)finish_media_import(db, media, std::move(*prepared), files);
          std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");

    auto db = start(store, media);
    for (const auto& name : testing::folder_names(media)) EXPECT_FALSE(name.starts_with(".import-")) << name;
    auto st = db.prepare("SELECT id, file FROM media").value();
    std::vector<std::int64_t> ids;
    while (st.step().value()) {
      ids.push_back(st.get_int(0));
      ASSERT_FALSE(st.is_null(1)) << "row " << st.get_int(0) << " has no file";
      EXPECT_TRUE(fs::exists(media / st.get_text(1))) << st.get_text(1);
    }
    EXPECT_EQ(ids, std::vector<std::int64_t>{kept_id}) << "the cut-short import left no row";

    // A copy that had its final name already is a file no row names: it stays,
    // and the next import neither takes its name nor replaces it.
    const std::string cut_short = std::to_string(kept_id + 1) + ".webm";
    const bool renamed = at == KillPoint::AfterRename || at == KillPoint::AfterFolderSync;
    std::vector<std::string> before = {std::to_string(kept_id) + ".png"};
    if (renamed) before.push_back(cut_short);
    EXPECT_EQ(testing::folder_names(media), before);

    auto prepared = prepare_media_import(media, (tmp / "in" / "next.png").string()).value();
    auto next = finish_media_import(db, media, std::move(prepared)).value();
    EXPECT_EQ(testing::read_file(next.path), testing::read_file(tmp / "in" / "next.png"));
    // With kept_id 1 and 2.webm on disk the next id is 3, as the start moved the ids past the
    // files in the folder. Without that file, id 2 is free again.
    EXPECT_EQ(next.id, renamed ? kept_id + 2 : kept_id + 1);
    before.push_back(std::to_string(next.id) + ".png");
    // folder_names() sorts its result, so the expected list must be in the same order.
    std::sort(before.begin(), before.end());
    EXPECT_EQ(testing::folder_names(media), before);
    if (renamed) {
      EXPECT_EQ(testing::read_file(media / cut_short), testing::read_file(tmp / "in" / "big.webm"));
    }
  }
}

}  // namespace
}  // namespace vl::media
