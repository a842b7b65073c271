// The page's API (web/js/api.js) calls exactly the commands of the table.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "lib/command.h"
#include "support/files.h"

namespace vl {
namespace {

// Reads the script as text and collects the names passed to invoke or invokeBytes; a name called
// twice counts once.
std::set<std::string> names_called_by_api_js() {
  const std::string text = testing::read_file(VL_SOURCE_DIR "/web/js/api.js");
  std::set<std::string> names;
  // Matches only a name in single quotes right after the bracket, so a name held in a variable
  // would be reported as missing.
  static const std::regex call(R"(\binvoke(?:Bytes)?\(\s*'([a-z0-9_]+)')");
  for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) names.insert((*it)[1]);
  return names;
}

TEST(ApiNames, ApiJsCallsEveryCommandOfTheTableAndNoOther) {
  auto called = names_called_by_api_js();
  // Without this stop an unread script would show up as a long list of missing wrappers.
  ASSERT_FALSE(called.empty()) << "web/js/api.js was not read";
  std::set<std::string> table(command_names().begin(), command_names().end());
  std::vector<std::string> missing, unknown;
  // set_difference needs sorted input, which both sets provide.
  std::set_difference(table.begin(), table.end(), called.begin(), called.end(), std::back_inserter(missing));
  std::set_difference(called.begin(), called.end(), table.begin(), table.end(), std::back_inserter(unknown));
  EXPECT_TRUE(missing.empty()) << "no wrapper in api.js for: " << ::testing::PrintToString(missing);
  EXPECT_TRUE(unknown.empty()) << "api.js calls names outside the table: " << ::testing::PrintToString(unknown);
}

}  // namespace
}  // namespace vl
