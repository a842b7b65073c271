/*
 * Tests three small services of the application frame: the log line made from an error on the
 * page, the reading of the end of the log, and the opening of a download link. The first two are
 * called as plain functions, the third through the registry with a host that records the addresses
 * it is asked to open. The log tests use one shared log file, so each of them overwrites or
 * removes it before relying on its content.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lib/frame_commands.h"
#include "lib/log.h"
#include "lib/update_check.h"
#include "support/log_folder.h"
#include "support/recording_host.h"
#include "support/run_command.h"

namespace fs = std::filesystem;

namespace vl {
namespace {

TEST(FrontendErrorLine, CutsByCharactersAndFramesTheSource) {
  EXPECT_EQ(frontend_error_line("x", std::nullopt), "x");
  EXPECT_EQ(frontend_error_line("x", std::string("s")), "s [x]");
  std::string long_msg;
  // 5000 characters make 15,000 bytes. The limit of 4000 counts characters, so 12,000 bytes remain
  // and no character is cut in the middle.
  for (int i = 0; i < 5000; ++i) long_msg += "\u0D05";  // three bytes each
  std::string cut = frontend_error_line(long_msg, std::nullopt);
  EXPECT_EQ(cut.size(), 4000u * 3);
  // The source has its own limit of 200 characters, applied before the message is put in brackets.
  std::string line = frontend_error_line("m", std::string(300, 's'));
  EXPECT_EQ(line, std::string(200, 's') + " [m]");
}

TEST(ReadLog, KeepsTheLastWholeLinesOf64KiB) {
  auto file = log_file_path(testing::shared_log_folder());
  struct Case {
    std::string content;
    std::string expected;
  };
  // The limit is 65,536 bytes. In the fourth case the file is one byte longer, so the cut falls
  // after the "L" of "L1"; the rest of that line is dropped and 65,534 bytes remain.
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
  // A byte that is not valid UTF-8 becomes the replacement character, and a file that does not
  // exist reads as empty text.
  EXPECT_EQ(read_log_text(), "ok \uFFFD\n");
  fs::remove(file);
  EXPECT_EQ(read_log_text(), "");
}

TEST(OpenDownload, OpensOnlyLinksOnTheSiteAndLogsWhatTheDesktopRefuses) {
  auto log = log_file_path(testing::shared_log_folder());
  CommandRegistry registry;
  register_frame_commands(registry);
  testing::RecordingHost host;
  Dbs dbs;
  auto open = [&](Json args) { return testing::run_named(registry, "open_download", std::move(args), &dbs, &host); };
  const std::string site = release_update_site().host;
  const std::string link = "https://www." + site + "/dl/vesperlumen.tar.gz";

  EXPECT_TRUE(open({{"url", link}}));
  EXPECT_EQ(host.opened_uris, std::vector<std::string>{link});
  const std::string refused = "That link is not on " + site + ".";
  // The last address has the site's name before the @, where it is only a user name; the host is
  // the part after it. A space at either end is enough to refuse a link.
  const std::vector<std::string> elsewhere = {" " + link, link + " ", "https://elsewhere.example/vl.tar.gz",
                                              "file:///etc/passwd", "https://" + site + "@elsewhere.example/"};
  for (const std::string& url : elsewhere) {
    auto r = open({{"url", url}});
    ASSERT_FALSE(r) << url;
    EXPECT_EQ(r.error(), refused) << url;
  }
  // Still the one link opened at the start: a refused address never reaches the host.
  EXPECT_EQ(host.opened_uris.size(), 1u);
  EXPECT_FALSE(open(Json::object()));

  // Removing the log first makes sure that the ERROR line found below comes from this refusal.
  fs::remove(log);
  host.refuse_uri = "No application is registered as handling this file";
  auto r = open({{"url", link}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), host.refuse_uri);
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ERROR " + host.refuse_uri), std::string::npos) << text;
}

}  // namespace
}  // namespace vl
