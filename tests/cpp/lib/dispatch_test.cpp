/*
 * Tests the path of a command from its name to its reply: the table of permitted names, the
 * registry that ties a name to a body and a pool, and the dispatcher that runs the body and hands
 * back JSON text or an error. The fixture registers the frame commands plus two bodies that fail
 * on purpose, one by throwing and one by returning an error marked for the log. Its call helper
 * turns the asynchronous reply into a plain return value, so most tests read as simple calls. The
 * remaining tests use the dispatcher directly to look at when and on which thread the reply comes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "lib/dispatch.h"
#include "lib/frame_commands.h"
#include "lib/log.h"
#include "support/log_folder.h"
#include "support/recording_host.h"

namespace vl {
namespace {

class DispatchTest : public ::testing::Test {
 protected:
  // The dispatcher is built from the three members declared before it. Members are destroyed in
  // reverse order, so it goes first, and the declarations must keep this order.
  DispatchTest() : executor_(2, 2), dispatcher_(make_registry(), dbs_, host_, executor_) {}

  // The names must come from the command table, since add throws for others. That is why the
  // failing bodies borrow the names of real commands.
  static CommandRegistry make_registry() {
    CommandRegistry r;
    register_frame_commands(r);
    r.add({"list_events", Pool::Worker, [](CommandCall&) -> Result<OJson> { throw std::runtime_error("boom"); }});
    r.add({"list_media", Pool::Blocking, [](CommandCall&) -> Result<OJson> { return logged(fail("disk gone")); }});
    return r;
  }

  // Dispatches and waits for the answer (a test must never hang on a lost reply).
  Result<std::string> call(std::string name, Json args = Json::object()) {
    // The promise is shared with the callback, so a reply that arrives after the wait has given up
    // still finds it alive. A shared pointer also keeps the callback copyable, which a captured
    // promise would not.
    auto promise = std::make_shared<std::promise<Result<std::string>>>();
    auto future = promise->get_future();
    Invocation inv{.name = std::move(name), .label = "main", .args = std::move(args)};
    bool handled = dispatcher_.dispatch(std::move(inv), [promise](Result<std::string> r) { promise->set_value(r); });
    if (!handled) return fail("not handled");
    if (future.wait_for(std::chrono::minutes(2)) != std::future_status::ready) return fail("no answer");
    return future.get();
  }

  Dbs dbs_;
  testing::RecordingHost host_;
  Executor executor_;
  Dispatcher dispatcher_;
};

// If the table held a name twice, the set would be smaller than the table. The registry refuses a
// second body for a name as well as a name that is not in the table, such as "search_song" without
// its last letter.
TEST(CommandTable, NamesAreUniqueAndEachIsAddedOnce) {
  std::set<std::string_view> names(command_names().begin(), command_names().end());
  EXPECT_EQ(names.size(), command_names().size());
  CommandRegistry r;
  auto body = [](CommandCall&) -> Result<OJson> { return OJson(nullptr); };
  r.add({"search_songs", Pool::Worker, body});
  EXPECT_THROW(r.add({"search_songs", Pool::Worker, body}), std::logic_error);
  EXPECT_THROW(r.add({"search_song", Pool::Worker, body}), std::logic_error);
  EXPECT_EQ(r.find("search_songs")->pool, Pool::Worker);
  EXPECT_EQ(r.find("nope"), nullptr);
}

TEST_F(DispatchTest, EveryNameIsAnswered) {
  // The commands run without arguments and many may fail; the test objects only when a name is not
  // handled or its reply never comes.
  for (std::string_view name : command_names()) {
    auto r = call(std::string(name));
    if (!r) {
      EXPECT_NE(r.error(), "not handled") << name;
      EXPECT_NE(r.error(), "no answer") << name;
    }
  }
}

TEST_F(DispatchTest, UnknownNamesAreNotHandled) {
  // Names are compared exactly: a capital letter, a trailing space, a line feed or an empty name
  // is unknown, and then the callback must not run.
  for (const char* name : {"nope", "Get_app_version", "get_app_version ", "", "read_log\n"}) {
    Invocation inv{.name = name};
    bool replied = false;
    EXPECT_FALSE(dispatcher_.dispatch(inv, [&](Result<std::string>) { replied = true; })) << name;
    EXPECT_FALSE(replied);
  }
  EXPECT_EQ(command_not_found("nope"), "Command nope not found");
}

TEST_F(DispatchTest, VersionIsAnsweredAtOnce) {
  Invocation inv{.name = "get_app_version"};
  std::optional<Result<std::string>> answer;
  ASSERT_TRUE(dispatcher_.dispatch(inv, [&](Result<std::string> r) { answer = r; }));
  ASSERT_TRUE(answer.has_value());  // before dispatch returned: no task
  // The reply is JSON text, so the string carries its quotation marks.
  EXPECT_EQ(answer->value(), "\"0.1.0\"");
}

TEST_F(DispatchTest, ArgumentErrorsNameTheKeyAndTheCommand) {
  struct Case {
    Json args;
    std::string error;
  };
  // For a required key, null counts as missing, while a value of the wrong type gets a message
  // that shows the value.
  const Case cases[] = {
      {Json::object(),
       "invalid args `message` for command `log_frontend_error`: command log_frontend_error missing required key message"},
      {Json{{"message", nullptr}},
       "invalid args `message` for command `log_frontend_error`: command log_frontend_error missing required key message"},
      {Json{{"message", 5}},
       "invalid args `message` for command `log_frontend_error`: invalid type: integer `5`, expected a string"},
      {Json{{"message", "m"}, {"source", true}},
       "invalid args `source` for command `log_frontend_error`: invalid type: boolean `true`, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(call("log_frontend_error", c.args).error(), c.error) << c.args.dump();
  // Optional source, extra keys ignored, a non-object payload reads as no arguments.
  EXPECT_EQ(call("log_frontend_error", Json{{"message", "m"}, {"source", nullptr}, {"extra", 1}}).value(), "null");
  // The array reads as no arguments, so the required message is missing.
  EXPECT_FALSE(call("log_frontend_error", Json::array()));
}

TEST_F(DispatchTest, AFailingBodyIsAnsweredAndTheProcessGoesOn) {
  auto r = call("list_events");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "command list_events failed: boom");
  // A second command after the exception shows that the dispatcher still works.
  EXPECT_EQ(call("get_app_version").value(), "\"0.1.0\"");
}

// Thrown and marked errors reach the log once, where the task ends; the page
// gets the message alone.
TEST_F(DispatchTest, ErrorsMarkedForTheLogAreLoggedOnceAtTheEndOfTheTask) {
  auto log = log_file_path(testing::shared_log_folder());
  // The log folder is shared between tests, so older lines have to go before the exact comparison
  // below.
  std::filesystem::remove(log);
  auto thrown = call("list_events");
  auto marked = call("list_media");
  // An argument error is returned to the caller but must leave no line in the log.
  auto own = call("log_frontend_error");
  // The mark is cleared by the time the reply arrives, so a caller that passes the error on does
  // not log it again.
  EXPECT_FALSE(thrown.error().log || marked.error().log);
  EXPECT_EQ(marked.error(), "disk gone");
  std::ifstream in(log);
  // Each log line is cut after the "Z " that ends its time stamp, which leaves the level and the
  // message to compare.
  std::string line, lines;
  while (std::getline(in, line)) lines += line.substr(line.find("Z ") + 2) + "\n";
  EXPECT_EQ(lines, "ERROR command list_events failed: boom\nERROR disk gone\n") << own.error();
}

TEST_F(DispatchTest, CommandsOfMissingSubsystemsSaySo) {
  // The name is in the table, but the fixture registers no body for it.
  EXPECT_EQ(call("remote_bibles").error(), "The command remote_bibles is not available in this build.");
}

TEST_F(DispatchTest, AnswersOnPoolThreads) {
  auto main_id = std::this_thread::get_id();
  auto promise = std::make_shared<std::promise<std::thread::id>>();
  auto f = promise->get_future();
  // The callback records the thread it runs on, so this checks where the reply is made, not what
  // it says.
  ASSERT_TRUE(dispatcher_.dispatch({.name = "read_log"},
                                   [promise](Result<std::string>) { promise->set_value(std::this_thread::get_id()); }));
  ASSERT_EQ(f.wait_for(std::chrono::minutes(2)), std::future_status::ready);
  EXPECT_NE(f.get(), main_id);
}

}  // namespace
}  // namespace vl
