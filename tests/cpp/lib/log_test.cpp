/*
 * Checks log_line, settle and the mark on an Error by writing to a real log file and reading its
 * text back. Fixture tests share one log folder, so SetUp deletes the log and its ".old" copy to
 * let each begin without earlier lines. From there a test writes lines or settles errors and
 * compares what the file then holds. The ErrorMark test needs no file, since it looks just at the
 * flag carried inside the error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "lib/log.h"
#include "support/files.h"
#include "support/log_folder.h"

namespace fs = std::filesystem;

namespace vl {
namespace {

using testing::read_file;

class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::shared_log_folder();
    fs::remove(log_file_path(folder_));
    // += appends to the file name itself, where /= would add a path component. Removing a file
    // that does not exist is no error.
    fs::remove(fs::path(log_file_path(folder_)) += ".old");
  }
  fs::path file() const { return log_file_path(folder_); }
  fs::path old_file() const { return fs::path(file()) += ".old"; }
  fs::path folder_;
};

TEST_F(LogFile, LineHasUtcTimeLevelAndMessageWithoutTrailingSpace) {
  log_line("INFO", "hello world \t\n\n");
  log_line("ERROR", "first\nsecond  ");
  std::string text = read_file(file());
  // regex_match must cover the whole text, so a leftover space or a second newline after a message
  // fails. The newline inside the second message is kept.
  std::regex line(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}Z INFO hello world\n)"
                  R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}Z ERROR first\nsecond\n$)");
  EXPECT_TRUE(std::regex_match(text, line)) << text;
  // The folder is already set, so a second call is refused and the first folder stays in force.
  EXPECT_FALSE(set_log_folder(folder_ / "elsewhere"));
  EXPECT_EQ(log_folder(), folder_);
}

TEST_F(LogFile, RotatesOnlyAboveOneMebibyteAndReplacesTheOldCopy) {
  struct Case {
    std::size_t size;
    bool rotates;
  };
  // Each case rewrites both files, and the braces close the streams so the bytes are on disk
  // before log_line looks at the size. At 1048576 bytes the line is appended; one byte more moves
  // the file over "previous".
  for (Case c : {Case{1048576, false}, Case{1048577, true}}) {
    { std::ofstream(old_file(), std::ios::binary) << "previous"; }
    { std::ofstream(file(), std::ios::binary) << std::string(c.size, 'x'); }
    log_line("INFO", "next");
    if (c.rotates) {
      EXPECT_EQ(fs::file_size(old_file()), c.size);
      EXPECT_NE(read_file(file()).find(" INFO next\n"), std::string::npos);
      // The fresh file holds one line of 31 bytes: 20 for the time, 11 for the rest.
      EXPECT_LT(fs::file_size(file()), 100u);
    } else {
      EXPECT_EQ(read_file(old_file()), "previous");
      EXPECT_GT(fs::file_size(file()), c.size);
    }
  }
}

TEST_F(LogFile, OnlyErrorsMarkedForTheLogAreWrittenWhenSettled) {
  // The second member of Error is the mark that makes settle write an ERROR line; the text is
  // returned either way.
  EXPECT_EQ(settle(Error{"poisoned lock: another task failed inside", true}), "poisoned lock: another task failed inside");
  EXPECT_EQ(settle(logged(fail("disk I/O error")).error()), "disk I/O error");
  EXPECT_EQ(settle(Error{"Song not found"}), "Song not found");
  EXPECT_EQ(os_error_text(std::error_code(ENOENT, std::system_category())),
            "No such file or directory (os error 2)");
  std::string text = read_file(file());
  EXPECT_NE(text.find("Z ERROR poisoned lock: another task failed inside\n"), std::string::npos);
  EXPECT_NE(text.find("Z ERROR disk I/O error\n"), std::string::npos);
  EXPECT_EQ(text.find("Song not found"), std::string::npos);
}

// VL_TRY and VL_CHECK pass the mark on; fail() with a new text drops it.
TEST(ErrorMark, TravelsWithTheErrorUntilANewMessageReplacesIt) {
  auto lower = []() -> Result<int> { return logged(fail("disk I/O error")); };
  // On an error VL_TRY returns from the lambda, so the addition is not reached.
  auto middle = [&]() -> Result<int> { return VL_TRY(lower()) + 1; };
  auto checked = [&]() -> Status {
    VL_CHECK(lower());
    return ok();
  };
  auto reworded = [&]() -> Status {
    if (auto r = lower(); !r) return fail("Could not save: " + r.error().message);
    return ok();
  };
  EXPECT_TRUE(middle().error().log);
  EXPECT_TRUE(checked().error().log);
  EXPECT_FALSE(reworded().error().log);
  EXPECT_EQ(reworded().error(), "Could not save: disk I/O error");
}

TEST_F(LogFile, ADeletedFileIsCreatedAgainAndConcurrentLinesNeverInterleave) {
  log_line("INFO", "a");
  fs::remove(file());
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      // Each thread repeats one letter, so a line mixed from two threads would show a second
      // letter.
      for (int i = 0; i < 50; ++i) log_line("INFO", std::string(200, static_cast<char>('a' + t)));
    });
  for (auto& t : threads) t.join();
  std::istringstream lines(read_file(file()));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    auto msg = line.substr(line.find(" INFO ") + 6);
    EXPECT_EQ(msg, std::string(200, msg[0]));
  }
  // 8 threads times 50 lines; the earlier "a" went with the deleted file. At 227 bytes a line the
  // total is 90,800, too small to rotate.
  EXPECT_EQ(count, 400);
}

}  // namespace
}  // namespace vl
