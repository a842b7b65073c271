/*
 * Checks how a requested path becomes the key of a page. page_key decodes and tidies the path, and
 * resolve_page asks a callback which keys exist, falling back to /index.html.
 */
#include "platform/pure/page_lookup.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vl {
namespace {

// The transparent comparison lets lookup search with a string_view without building a string.
const std::set<std::string, std::less<>> kPages = {"/index.html", "/output.html", "/identify.html",
                                                   "/js/main.js", "/css/base.css", "/docs/index.html"};

std::string lookup(std::string_view path) {
  auto key = resolve_page(path, [](std::string_view k) { return kPages.count(k) > 0; });
  return key.value_or("(none)");
}

TEST(PageLookup, FindsPathsAndFallsBackToTheControlPage) {
  struct Case {
    const char* request;
    const char* served;
  } cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/output", "/output.html"},
      {"/output/", "/output.html"},
      {"/output.html", "/output.html"},
      {"/js/main.js", "/js/main.js"},
      {"/js%2Fmain.js", "/js/main.js"},
      {"/js\\main.js", "/js/main.js"},
      {"/js//main.js", "/js/main.js"},
      {"/docs", "/docs/index.html"},
      {"/%69dentify", "/identify.html"},
      {"/not-there", "/index.html"},
      {"/js/missing.js", "/index.html"},
      {"/../secret", "/index.html"},
      {"/js/%2e%2e/x", "/index.html"},
      {"/bad%zzescape", "/index.html"},
      {"/trailing%", "/index.html"},
      {"/nul%00.js", "/index.html"},
  };
  // Paths that are refused, such as those with "..", a broken escape or a NUL, end at the control
  // page just like unknown ones.
  for (const auto& c : cases) EXPECT_EQ(lookup(c.request), c.served) << c.request;
}

TEST(PageLookup, NothingWhenEvenTheControlPageIsMissing) {
  auto none = resolve_page("/x", [](std::string_view) { return false; });
  EXPECT_FALSE(none.has_value());
}

TEST(PageLookup, KeysKeepOnlyRealParts) {
  EXPECT_EQ(page_key("/a/./b/"), "/a/b");
  EXPECT_EQ(page_key("/%20space.css"), "/ space.css");
  // A ".." is refused, not resolved, so this does not become /b.
  EXPECT_FALSE(page_key("/a/../b").has_value());
}

}  // namespace
}  // namespace vl
