#include "platform/pure/grants.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

TEST(Grants, ByNativeLabel) {
  struct Case {
    const char* label;
    bool list_media;
    bool close_all;
    bool events;
    bool dialogs;
    bool media_urls;
  } cases[] = {
      {"main", true, true, true, true, true},
      {"out-0", false, true, true, false, true},
      {"out-stream", false, true, true, false, true},
      {"id-0", false, false, false, false, false},
      {"", false, false, false, false, false},
      {"mainx", false, false, false, false, false},
      {"xmain", false, false, false, false, false},
      {"out", false, false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(may_call_command(c.label, "list_media"), c.list_media) << c.label;
    EXPECT_EQ(may_call_command(c.label, "close_all_screens"), c.close_all) << c.label;
    EXPECT_EQ(may_use_events(c.label), c.events) << c.label;
    EXPECT_EQ(may_use_dialogs(c.label), c.dialogs) << c.label;
    EXPECT_EQ(may_use_media_urls(c.label), c.media_urls) << c.label;
  }
}

TEST(Grants, MainMayCallAnyNameSoUnknownOnesReachTheDispatcher) {
  EXPECT_TRUE(may_call_command("main", "nope"));
  EXPECT_FALSE(may_call_command("out-0", "nope"));
  EXPECT_FALSE(may_call_command("out-0", "close_screen"));
}

TEST(Grants, PatternMatching) {
  EXPECT_TRUE(label_matches("out-*", "out-"));
  EXPECT_TRUE(label_matches("out-*", "out-12"));
  EXPECT_TRUE(label_matches("*-stream", "out-stream"));
  EXPECT_TRUE(label_matches("a*b*c", "aXbYbZc"));
  EXPECT_FALSE(label_matches("a*b*c", "aXbYbZ"));
  EXPECT_FALSE(label_matches("main", "main "));
  EXPECT_TRUE(label_matches("*", ""));
}

}  // namespace
}  // namespace vl
