/*
 * Checks the cleanup done at a start: temporary copies are deleted, rows that never got a file are
 * dropped, and new ids are kept clear of numbered files already in the folder. The tests lay out a
 * folder and rows by hand, run the cleanup, then compare the sorted folder listing and the table.
 */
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
  // The prefix ".import-" decides, whatever follows it. "import-1-1.tmp" lacks the dot and stays,
  // and so does a ".part" file.
  for (const char* name : {".import-123-0.tmp", ".import-", ".import-9-9.tmp", ".import-theme-4-1.tmp",
                           "4-thumb.jpg.part", "4.png", "4-thumb.jpg", "notes.txt", "import-1-1.tmp"})
    testing::write_media(media / name, "x", 1);
  // A folder stays even when its name has the prefix.
  fs::create_directories(media / ".import-folder");
  remove_import_leftovers(media);
  EXPECT_EQ(testing::folder_names(media), (std::vector<std::string>{".import-folder", "4-thumb.jpg", "4-thumb.jpg.part",
                                                                    "4.png", "import-1-1.tmp", "notes.txt"}));
}

TEST(MediaLeftovers, RowsWithoutAFileGoAndEveryFileNoRowNamesStays) {
  testing::TempDir tmp;
  const fs::path media = tmp / "media";
  auto db = testing::open_events_store(tmp / "events.db");
  // Row 5 is an import that never got its file, and event 1 uses it as background. Row 6 has a
  // file name not made from its id, which must still count as having a file.
  ASSERT_TRUE(db.exec("INSERT INTO media (id, kind, name, file, thumb) VALUES (4, 'image', 'kept', '4.png', '4-thumb.jpg'),"
                      "(5, 'video', 'half done', NULL, '5-thumb.jpg'), (6, 'image', 'legacy', 'a.jpg', NULL);"
                      "INSERT INTO events (id, name, bg_mode, bg_media, bg_dim) VALUES (1, 'e', 'media', 5, 30);"));
  // "5.mp4" carries the dropped row's id, but the row never named it, so it stays. "50.mp4" would
  // be caught by a careless match on the prefix 5.
  const std::vector<std::string> unnamed = {"4.JPG", "5.mp4", "50.mp4", "7-thumb.jpg", "8.png.part", "b.png"};
  for (const char* name : {"4.png", "4-thumb.jpg", "5-thumb.jpg", "a.jpg", ".import-1-2.tmp"})
    testing::write_media(media / name, "x", 1);
  for (const auto& name : unnamed) testing::write_media(media / name, "x", 1);
  fs::create_directories(media / "thumbs");
  tidy_media_library(db, media);
  // Ids 4 and 6 joined without a separator read as the number 46.
  EXPECT_EQ(db.query_int("SELECT group_concat(id, '') FROM media").value(), 46);
  // The event outlives its background: it falls back to 'inherit' with no media, and its dim value
  // is kept.
  EXPECT_EQ(db.query_int("SELECT count(*) FROM events WHERE bg_mode='inherit' AND bg_media IS NULL AND bg_dim=30").value(),
            1);
  // The half-done row's thumbnail went with it; nothing else did.
  EXPECT_EQ(testing::folder_names(media),
            (std::vector<std::string>{"4-thumb.jpg", "4.JPG", "4.png", "5.mp4", "50.mp4", "7-thumb.jpg", "8.png.part",
                                      "a.jpg", "b.png", "thumbs"}));
}

// A new store beside a full folder: its first imports must not take the
// names of files that are already there.
TEST(MediaLeftovers, NewRowsGetIdsAboveEveryLibraryFileInTheFolder) {
  struct Case {
    std::vector<std::string> files;
    std::int64_t next_id;
  };
  // Thumbnails count as well, so 12-thumb.jpg leads to 13. Names such as 99.txt, 100.PNG and
  // x5.png do not, which leaves 7.webm and gives 8. The twenty-digit number does not fit a 64-bit
  // id and is passed over, so 2.mp3 gives 3.
  for (const Case& c : std::vector<Case>{{{}, 1},
                                         {{"3.png", "12-thumb.jpg", "notes.txt"}, 13},
                                         {{"7.webm", "99.txt", "100.PNG", "x5.png"}, 8},
                                         {{"99999999999999999999.png", "2.mp3"}, 3}}) {
    SCOPED_TRACE(::testing::PrintToString(c.files));
    testing::TempDir tmp;
    const fs::path media = tmp / "media";
    fs::create_directories(media);
    for (const auto& name : c.files) testing::write_media(media / name, "x", 1);
    auto db = testing::open_events_store(tmp / "events.db");
    tidy_media_library(db, media);
    EXPECT_EQ(testing::folder_names(media).size(), c.files.size());
    // No id is given, so SQLite picks the next one.
    ASSERT_TRUE(db.exec("INSERT INTO media (kind, name) VALUES ('image', 'new')"));
    EXPECT_EQ(db.last_insert_rowid(), c.next_id);
  }
  // A store whose ids are past the files already keeps them.
  testing::TempDir tmp;
  testing::write_media(tmp / "media" / "3.png", "x", 1);
  auto db = testing::open_events_store(tmp / "events.db");
  // Inserting and deleting row 20 leaves an empty table that still remembers 20 as used. The next
  // id must be 21, not 4 as the lone 3.png would suggest: tidying may raise the counter but not
  // lower it.
  ASSERT_TRUE(db.exec("INSERT INTO media (id, kind, name, file) VALUES (20, 'image', 'a', '20.png');"
                      "DELETE FROM media;"));
  tidy_media_library(db, tmp / "media");
  ASSERT_TRUE(db.exec("INSERT INTO media (kind, name) VALUES ('image', 'new')"));
  EXPECT_EQ(db.last_insert_rowid(), 21);
}

}  // namespace
}  // namespace vl::media
