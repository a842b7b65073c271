/*
 * Checks that media_file_url gives a file URL only for a regular file whose real path, with links
 * followed, lies inside the media folder. The fixture builds a real folder tree with links leading
 * in and out of it, and the tests compare the URL or the refusal.
 */
#include "platform/pure/media_path.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace vl {
namespace {

namespace fs = std::filesystem;

class MediaPath : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(media / "sub");
    fs::create_directories(tmp / "media-other");
    touch(media / "clip.webm");
    touch(media / "sub" / "a b#%.jpg");
    touch(tmp / "songs.db");
    touch(tmp / "media-other" / "x.jpg");
    fs::create_symlink(tmp / "songs.db", media / "link-out.jpg");
    fs::create_symlink(media / "clip.webm", media / "link-in.webm");
    fs::create_directory_symlink(tmp / "media-other", media / "dir-out");
  }
  static void touch(const fs::path& p) { std::ofstream(p) << "x"; }
  std::string url(const fs::path& p) { return media_file_url(p.string(), media).value_or("refused"); }

  testing::TempDir tmp;
  // Declared after tmp because members are initialised in that order and this one uses it.
  fs::path media = tmp / "media";
};

TEST_F(MediaPath, OnlyFilesWhoseRealPathIsInsideTheMediaFolder) {
  // The temporary folder may itself be reached through a link, and the URL names the real path.
  fs::path real_media = fs::canonical(media);
  EXPECT_EQ(url(media / "clip.webm"), "file://" + (real_media / "clip.webm").string());
  EXPECT_EQ(url(media / "sub" / "a b#%.jpg"), "file://" + (real_media / "sub").string() + "/a%20b%23%25.jpg");
  EXPECT_EQ(url(media / "link-in.webm"), "file://" + (real_media / "clip.webm").string());

  // A ".." is refused even where the path ends up inside the folder, as with sub/../clip.webm.
  // media-other shares its first letters with media, so comparing plain text prefixes would not
  // do.
  for (const fs::path& p : {tmp / "songs.db", media / ".." / "songs.db", media / "sub" / ".." / "clip.webm",
                            media / "link-out.jpg", media / "dir-out" / "x.jpg", tmp / "media-other" / "x.jpg",
                            media / "missing.webm", media / "sub", media, fs::path("media/clip.webm"), fs::path()})
    EXPECT_EQ(url(p), "refused") << p;
}

TEST_F(MediaPath, RefusalNamesThePathAndAMissingFolderRefusesAll) {
  auto r = media_file_url((tmp / "songs.db").string(), media);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "Not a file in the media folder: " + (tmp / "songs.db").string());
  EXPECT_FALSE(media_file_url((media / "clip.webm").string(), tmp / "no-such-folder").has_value());
}

}  // namespace
}  // namespace vl
