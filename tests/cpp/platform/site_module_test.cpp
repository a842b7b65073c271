#include "platform/pure/site_module.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

TEST(SiteModule, NamesTheSiteAsAScriptString) {
  EXPECT_NE(site_module("vesperlumen.invalid").find("export const SITE = \"vesperlumen.invalid\";"), std::string::npos);
  EXPECT_NE(site_module("localhost:8443").find("\"localhost:8443\""), std::string::npos);
  // Whatever the name holds, it stays inside the string.
  EXPECT_NE(site_module("a\";alert(1);//\n").find("\"a\\\";alert(1);//\\n\""), std::string::npos);
}

}  // namespace
}  // namespace vl
