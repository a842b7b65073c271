#include "media/media_leftovers.h"

#include <gtest/gtest.h>

#include "media_fixtures.h"
#include "support/temp_dir.h"

namespace vl::media {
namespace {

namespace fs = std::filesystem;

TEST(MediaLeftovers, OnlyTemporaryCopiesGo) {
  testing::TempDir tmp;
  const fs::path media = tmp / "media";
  remove_import_leftovers(media);  // no folder yet: nothing happens
  for (const char* name : {".import-123-0.tmp", ".import-", ".import-9-9.tmp", "4-thumb.jpg.part", "4.png",
                           "4-thumb.jpg", "notes.txt", "import-1-1.tmp"})
    testing::write_media(media / name, "x", 1);
  fs::create_directories(media / ".import-folder");
  remove_import_leftovers(media);
  EXPECT_EQ(testing::folder_names(media),
            (std::vector<std::string>{".import-folder", "4-thumb.jpg", "4.png", "import-1-1.tmp", "notes.txt"}));
}

TEST(MediaLeftovers, RowsWithoutAFileAndFilesWithoutARowGo) {
  testing::TempDir tmp;
  const fs::path media = tmp / "media";
  auto db = testing::open_events_store(tmp / "events.db");
  ASSERT_TRUE(db.exec("INSERT INTO media (id, kind, name, file, thumb) VALUES (4, 'image', 'kept', '4.png', '4-thumb.jpg'),"
                      "(5, 'video', 'half done', NULL, '5-thumb.jpg'), (6, 'image', 'legacy', 'a.jpg', NULL);"
                      "INSERT INTO events (id, name, bg_mode, bg_media, bg_dim) VALUES (1, 'e', 'media', 5, 30);"));
  for (const char* name : {"4.png", "4-thumb.jpg", "5.mp4", "5-thumb.jpg", "50.mp4", "7-thumb.jpg", "a.jpg", "b.png",
                           "4.JPG", ".import-1-2.tmp", "8.png.part"})
    testing::write_media(media / name, "x", 1);
  fs::create_directories(media / "thumbs");
  tidy_media_library(db, media);
  EXPECT_EQ(db.query_int("SELECT group_concat(id, '') FROM media").value(), 46);
  EXPECT_EQ(db.query_int("SELECT count(*) FROM events WHERE bg_mode='inherit' AND bg_media IS NULL AND bg_dim=30").value(),
            1);
  EXPECT_EQ(testing::folder_names(media),
            (std::vector<std::string>{"4-thumb.jpg", "4.JPG", "4.png", "a.jpg", "b.png", "thumbs"}));
}

}  // namespace
}  // namespace vl::media
