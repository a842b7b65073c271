/*
 * Checks what each window may do, decided by its label alone. The control window main has the
 * widest rights, labels such as out-0 and out-stream have a narrow set, and other labels get
 * nothing. event_target goes further than yes or no: it also settles which window an event is sent
 * to.
 */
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
    bool quit;
    bool renew;
  } cases[] = {
      {"main", true, true, true, true, true, true, false},
      {"out-0", false, true, true, false, true, false, true},
      {"out-stream", false, true, true, false, true, false, true},
      {"id-0", false, false, false, false, false, false, false},
      {"", false, false, false, false, false, false, false},
      {"mainx", false, false, false, false, false, false, false},
      {"xmain", false, false, false, false, false, false, false},
      {"out", false, false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(may_call_command(c.label, "list_media"), c.list_media) << c.label;
    EXPECT_EQ(may_call_command(c.label, "close_all_screens"), c.close_all) << c.label;
    EXPECT_EQ(may_use_events(c.label), c.events) << c.label;
    EXPECT_EQ(may_use_dialogs(c.label), c.dialogs) << c.label;
    EXPECT_EQ(may_use_media_urls(c.label), c.media_urls) << c.label;
    EXPECT_EQ(may_quit(c.label), c.quit) << c.label;
    EXPECT_EQ(may_renew(c.label), c.renew) << c.label;
  }
}

TEST(Grants, MainMayCallAnyNameSoUnknownOnesReachTheDispatcher) {
  EXPECT_TRUE(may_call_command("main", "nope"));
  EXPECT_FALSE(may_call_command("out-0", "nope"));
  // Output windows have a list of permitted names, so close_screen is refused although
  // close_all_screens is allowed.
  EXPECT_FALSE(may_call_command("out-0", "close_screen"));
}

TEST(Grants, OutputWindowsSendOnlyTheirOwnEventsAndOnlyToTheControlWindow) {
  // What each call gives: the target ("*" for every window) or the error's message.
  struct Case {
    const char* label;
    const char* event;
    std::optional<std::string_view> target;
    const char* expected;
  } cases[] = {
      {"main", "output:state", "out-0", "out-0"},
      {"main", "e2e:any", std::nullopt, "*"},
      {"out-0", "output:ready", std::nullopt, "main"},
      {"out-stream", "output:video-state", "main", "main"},
      {"out-1", "output:painted", std::nullopt, "main"},
      {"out-stream", "output:state", "out-0", "Event output:state is not allowed in window out-stream"},
      {"out-0", "menu:new-song", "main", "Event menu:new-song is not allowed in window out-0"},
      {"out-0", "output:ready", "out-1", "Events to window out-1 are not allowed in window out-0"},
      {"id-0", "output:ready", std::nullopt, "Event output:ready is not allowed in window id-0"},
  };
  // An output window that names no target is directed to main, while main without a target reaches
  // every window. The event is judged before the target: out-stream sending output:state to out-0
  // gets the message about the event.
  for (const auto& c : cases) {
    auto r = event_target(c.label, c.event, c.target);
    // A result without a value inside means every window, shown here as "*".
    EXPECT_EQ(r ? r->value_or("*") : r.error().message, c.expected) << c.label << " " << c.event;
  }
}

TEST(Grants, PatternMatching) {
  // A star also matches nothing at all.
  EXPECT_TRUE(label_matches("out-*", "out-"));
  EXPECT_TRUE(label_matches("out-*", "out-12"));
  EXPECT_TRUE(label_matches("*-stream", "out-stream"));
  // The second star has to take in YbZ, another b included, to reach the closing c.
  EXPECT_TRUE(label_matches("a*b*c", "aXbYbZc"));
  EXPECT_FALSE(label_matches("a*b*c", "aXbYbZ"));
  EXPECT_FALSE(label_matches("main", "main "));
  EXPECT_TRUE(label_matches("*", ""));
}

}  // namespace
}  // namespace vl
