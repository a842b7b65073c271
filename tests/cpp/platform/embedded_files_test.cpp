/*
 * Checks the web files built into the program against the folder they come from, and the content
 * types given to paths. A request passes through resolve_embedded_page to a key, through
 * find_embedded to a table entry, and through unpack to the bytes.
 */
#include "platform/pure/embedded_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/pure/content_type.h"
#include "platform/pure/page_lookup.h"
#include "support/files.h"

namespace vl {
namespace {

namespace fs = std::filesystem;

using testing::read_file;

// Looks at each part, so a file inside a dot folder is hidden as well. The path must be relative
// to the web folder, or a dot folder higher up would hide everything.
bool hidden(const fs::path& rel) {
  for (const auto& part : rel)
    if (part.string().starts_with(".")) return true;
  return false;
}

// Every file of web/ is in the table and unpacks to its exact bytes; the table
// holds nothing else.
TEST(EmbeddedFiles, EveryWebFileIsServedByteIdentical) {
  fs::path web = VL_WEB_DIR;
  std::set<std::string> on_disk;
  for (const auto& de : fs::recursive_directory_iterator(web)) {
    if (!de.is_regular_file()) continue;
    fs::path rel = fs::relative(de.path(), web);
    if (hidden(rel)) continue;
    std::string key = "/" + rel.generic_string();
    on_disk.insert(key);
    auto served = resolve_embedded_page(key);
    ASSERT_TRUE(served.has_value()) << key;
    // The key must come back unchanged; a fallback to another page would also have a value.
    EXPECT_EQ(*served, key);
    const EmbeddedFile* file = find_embedded(key);
    ASSERT_NE(file, nullptr) << key;
    auto bytes = unpack(*file);
    ASSERT_TRUE(bytes.has_value()) << key << ": " << bytes.error();
    // Comparing inside EXPECT_TRUE keeps a failure from printing whole files.
    EXPECT_TRUE(*bytes == read_file(de.path())) << key << " differs from the file on disk";
  }
  std::set<std::string> in_table;
  for (const auto& f : embedded_files()) in_table.insert(std::string(f.key));
  EXPECT_EQ(in_table, on_disk);
}

TEST(EmbeddedFiles, TableIsSortedForLookup) {
  auto files = embedded_files();
  // Strictly less, so duplicate keys fail too.
  for (size_t i = 1; i < files.size(); ++i) EXPECT_LT(files[i - 1].key, files[i].key);
  EXPECT_EQ(find_embedded("/no/such/file.js"), nullptr);
}

TEST(EmbeddedFiles, DamagedBytesAreAnErrorNotACrash) {
  // The length is given because the data contains a NUL, at which the string would otherwise end.
  EmbeddedFile bad{"/bad.js", std::string_view("\x1b\x00garbage", 9), 100};
  auto r = unpack(bad);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "embedded file /bad.js is damaged");
}

TEST(ContentTypes, ByExtension) {
  // Letter case is ignored, a name without an extension is plain text, and an unknown extension is
  // a plain byte stream. A dot in a folder name does not count, as /dir.js/file shows.
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/js/main.js", "text/javascript; charset=utf-8"},
      {"/JS/MAIN.JS", "text/javascript; charset=utf-8"},
      {"/css/base.css", "text/css; charset=utf-8"},
      {"/fonts/inter-latin-400-normal.woff2", "font/woff2"},
      {"/icons/x.svg", "image/svg+xml"},
      {"/js/vendor/glyphshift/LICENSE", "text/plain; charset=utf-8"},
      {"/js/vendor/glyphshift/SOURCE.txt", "text/plain; charset=utf-8"},
      {"/data.bin", "application/octet-stream"},
      {"/dir.js/file", "text/plain; charset=utf-8"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace vl
