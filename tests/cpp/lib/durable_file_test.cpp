/*
 * Checks that replacing a file leaves either the whole old content or the whole new content,
 * whatever fails on the way. A file system that records its calls can fail at a chosen call and
 * can simulate a crash, so the tests walk through a write one step at a time. They cover the
 * one-shot write, the streaming writer with its open, write and commit, and the file copy. The
 * last test repeats the check on a real full disk in a child process.
 */
#include "lib/durable_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/disk_full.h"

#include "support/fault_file_system.h"
#include "support/files.h"
#include "support/full_disk.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace vl {
namespace {

using testing::FaultFileSystem;
using Op = FaultFileSystem::Op;
using testing::read_file;

class DurableFile : public ::testing::Test {
 protected:
  // target_ is already initialised when the body runs, so each test starts with a file that holds
  // "old".
  DurableFile() { std::ofstream(target_, std::ios::binary) << "old"; }
  fs::path part() const { return DurableWriter::temp_path(target_); }
  // How many file-system calls one whole write makes.
  int calls_of_a_write() {
    // A separate probe keeps these calls out of files_. The count, seven in the order listed by
    // the first test, is the upper bound of the loops over steps.
    FaultFileSystem probe;
    EXPECT_TRUE(write_file_durably(tmp_ / "probe", "x", probe));
    return static_cast<int>(probe.ops().size());
  }
  // Writes "new" over "old" with the step-th file-system call failing.
  Status write_failing_at(int step, FaultFileSystem& files) {
    // The old text is written afresh because a failure at the last step leaves "new" in the target
    // for the next round.
    std::ofstream(target_, std::ios::binary | std::ios::trunc) << "old";
    files.fail_at(step);
    return write_file_durably(target_, "new", files);
  }

  testing::TempDir tmp_;
  fs::path target_ = tmp_ / "store.json";
  FaultFileSystem files_;
};

TEST_F(DurableFile, ReplacesTheFileThroughATemporaryNameAndSyncsFileThenFolder) {
  ASSERT_TRUE(write_file_durably(target_, "new", files_));
  EXPECT_EQ(read_file(target_), "new");
  EXPECT_FALSE(fs::exists(part()));
  // The order is the guarantee. The first Remove clears a leftover that would make the exclusive
  // create fail. The file is synced before the rename, so the final name never refers to content
  // that has not reached the disk, and the folder is synced last to make the rename itself last.
  EXPECT_EQ(files_.ops(),
            (std::vector<Op>{Op::Remove, Op::CreateExclusive, Op::Write, Op::Sync, Op::Close, Op::Rename, Op::SyncFolder}));
}

TEST_F(DurableFile, AFailureAtAnyStepLeavesOneWholeFileAndNoTemporaryFile) {
  const int n = calls_of_a_write();
  for (int step = 1; step <= n; ++step) {
    FaultFileSystem files;
    auto r = write_failing_at(step, files);
    ASSERT_FALSE(r) << "step " << step;
    EXPECT_EQ(r.error(), FaultFileSystem::kInjected);
    EXPECT_FALSE(r.error().log) << "the caller decides whether this is logged";
    // Only a failed folder sync comes after the rename.
    EXPECT_EQ(read_file(target_), files.ops().back() == Op::SyncFolder ? "new" : "old") << "step " << step;
    EXPECT_FALSE(fs::exists(part())) << "step " << step;
  }
}

TEST_F(DurableFile, ACrashKeepsTheOldFileUntilTheFolderIsSynced) {
  // Unlike the test above, the crash also undoes a rename whose folder was not synced, so even a
  // failure at step 7 ends with "old".
  const int n = calls_of_a_write();
  for (int step = 1; step <= n; ++step) {
    FaultFileSystem files;
    (void)write_failing_at(step, files);
    files.crash();
    EXPECT_EQ(read_file(target_), "old") << "crash after a failure at step " << step;
    EXPECT_FALSE(fs::exists(part())) << "step " << step;
  }
  FaultFileSystem files;
  ASSERT_TRUE(write_file_durably(target_, "new", files));
  // After a write that succeeded, the same crash must change nothing.
  files.crash();
  EXPECT_EQ(read_file(target_), "new");
}

TEST_F(DurableFile, AFirstWriteCutOffBeforeTheFolderSyncLeavesNoFile) {
  auto fresh = tmp_ / "fresh.json";
  // There is no earlier file to fall back to, so undoing the rename leaves neither the target nor
  // a temporary file.
  files_.fail_next(Op::SyncFolder);
  EXPECT_FALSE(write_file_durably(fresh, "new", files_));
  files_.crash();
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_FALSE(fs::exists(DurableWriter::temp_path(fresh)));
}

TEST_F(DurableFile, StreamsChunksAndAWriterDroppedBeforeCommitLeavesTheTargetAlone) {
  {
    // The writer goes out of scope without commit, and its destructor has to remove the temporary
    // file. Until a commit, readers of the target see the old text.
    auto out = DurableWriter::open(target_, files_);
    ASSERT_TRUE(out) << out.error();
    ASSERT_TRUE(out->write("half "));
    EXPECT_EQ(read_file(target_), "old");
  }
  EXPECT_EQ(read_file(target_), "old");
  EXPECT_FALSE(fs::exists(part()));

  auto out = DurableWriter::open(target_, files_);
  ASSERT_TRUE(out);
  for (const char* chunk : {"one ", "two ", "three"}) ASSERT_TRUE(out->write(chunk));
  ASSERT_TRUE(out->commit());
  EXPECT_EQ(read_file(target_), "one two three");
  EXPECT_FALSE(out->write("more")) << "a committed writer takes no more";
}

TEST_F(DurableFile, AFailedChunkEndsTheWriter) {
  auto out = DurableWriter::open(target_, files_);
  ASSERT_TRUE(out);
  // The failed write removes the temporary file at once, and the later commit must refuse instead
  // of putting a partial file in place.
  files_.fail_next(Op::Write);
  EXPECT_EQ(out->write("abc").error(), FaultFileSystem::kInjected);
  EXPECT_FALSE(fs::exists(part()));
  EXPECT_FALSE(out->commit());
  EXPECT_EQ(read_file(target_), "old");
}

TEST_F(DurableFile, ALeftoverOfAnInterruptedWriteIsReplaced) {
  // The temporary name depends on the target alone, so a copy left by an interrupted run sits
  // exactly where the next write wants to create its own.
  std::ofstream(part(), std::ios::binary) << "half a copy";
  ASSERT_TRUE(write_file_durably(target_, "new", files_));
  EXPECT_EQ(read_file(target_), "new");
  EXPECT_FALSE(fs::exists(part()));
}

TEST_F(DurableFile, CopiesAFileAndAMissingSourceLeavesNothing) {
  auto source = tmp_ / "source.bin";
  std::string big(300000, 'b');  // several chunks
  std::ofstream(source, std::ios::binary) << big;
  ASSERT_TRUE(copy_file_durably(source, target_, files_));
  EXPECT_EQ(read_file(target_), big);

  // The error is the system's text for a missing file, and neither the destination nor its
  // temporary file may appear.
  auto missing = copy_file_durably(tmp_ / "nope", tmp_ / "copy", files_);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(tmp_ / "copy"));
  EXPECT_FALSE(fs::exists(DurableWriter::temp_path(tmp_ / "copy")));
}

// Written in small pieces, written whole or copied, on a real full disk: the
// old file stays, nothing is left behind, and the message names the folder.
TEST_F(DurableFile, OnAFullDiskTheOldFileStaysAndTheMessageSaysTheDiskIsFullAndWhere) {
  if (auto why = testing::full_disk_unavailable()) GTEST_SKIP() << *why;
  const fs::path disk = tmp_ / "disk", source = tmp_ / "source.bin";
  std::ofstream(source, std::ios::binary) << std::string(300000, 's');
  // EXPECT_EXIT runs the block in a child process, which reports through its exit code: 2 when the
  // small disk could not be mounted, 3 when a write succeeded or gave another message, 4 when the
  // old file changed or a temporary file stayed. The source lies outside the 1 MiB disk, so only
  // the writing side meets the lack of space. The target is created before the disk is filled, as
  // it could not be afterwards.
  EXPECT_EXIT(
      {
        if (testing::mount_small_disk(disk, 1 << 20)) std::exit(2);
        const fs::path target = disk / "songs" / "store.json";
        fs::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << "old";
        testing::fill_disk(disk);
        const std::string expected = disk_full_message(target.parent_path());
        auto written = write_file_durably(target, std::string(300000, 'n'));
        auto copied = copy_file_durably(source, target);
        auto streamed = [&]() -> Status {
          // VL_TRY and VL_CHECK leave the lambda with the first error, so `streamed` holds the
          // error of whichever step ran out of space.
          auto out = VL_TRY(DurableWriter::open(target));
          for (int i = 0; i < 100; ++i) VL_CHECK(out.write(std::string(4096, 'c')));
          return out.commit();
        }();
        for (const Status* s : {&written, &copied, &streamed}) {
          // A success is as wrong here as an unexpected message.
          if (*s || s->error().message != expected) std::exit(3);
        }
        if (read_file(target) != "old" || fs::exists(DurableWriter::temp_path(target))) std::exit(4);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vl
