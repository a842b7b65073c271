#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lib/frame_commands.h"
#include "lib/log.h"
#include "support/log_folder.h"

namespace fs = std::filesystem;

namespace vl {
namespace {

TEST(FrontendErrorLine, CutsByCharactersAndFramesTheSource) {
  EXPECT_EQ(frontend_error_line("x", std::nullopt), "x");
  EXPECT_EQ(frontend_error_line("x", std::string("s")), "s [x]");
  std::string long_msg;
  for (int i = 0; i < 5000; ++i) long_msg += "\u0D05";  // three bytes each
  std::string cut = frontend_error_line(long_msg, std::nullopt);
  EXPECT_EQ(cut.size(), 4000u * 3);
  std::string line = frontend_error_line("m", std::string(300, 's'));
  EXPECT_EQ(line, std::string(200, 's') + " [m]");
}

TEST(ReadLog, KeepsTheLastWholeLinesOf64KiB) {
  auto file = log_file_path(testing::shared_log_folder());
  struct Case {
    std::string content;
    std::string expected;
  };
  const Case cases[] = {
      {std::string(100, 'a'), std::string(100, 'a')},
      {"first\n" + std::string(65530, 'c'), "first\n" + std::string(65530, 'c')},  // exactly 65,536: whole
      {std::string(70000, 'a') + "\nlast\n", "last\n"},                            // cut, then the partial line dropped
      {"L1\n" + std::string(65533, 'd') + "\n", std::string(65533, 'd') + "\n"},   // 65,537 bytes
      {std::string(70000, 'z'), std::string(65536, 'z')},                         // no line feed: stays whole
  };
  for (const auto& c : cases) {
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content; }
    std::string got = read_log_text();
    EXPECT_EQ(got.size(), c.expected.size());
    EXPECT_EQ(got, c.expected);
  }
  { std::ofstream(file, std::ios::binary | std::ios::trunc) << "ok \xFF\n"; }
  EXPECT_EQ(read_log_text(), "ok \uFFFD\n");
  fs::remove(file);
  EXPECT_EQ(read_log_text(), "");
}

}  // namespace
}  // namespace vl
