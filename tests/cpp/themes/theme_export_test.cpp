/*
 * Exports themes to .vltheme files and reads the bytes back to check them. A file is an 8-byte
 * mark, a 4-byte header length, the header, and then the pictures end to end in the header's
 * order. The tests put themes and media into the store, run export_theme through export_to and
 * take the result apart with read_exported. For failures, a FaultFileSystem is put in dbs_.files
 * to make a chosen operation fail, and the output folder is checked for anything left behind.
 */
#include "themes/theme_export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/fault_file_system.h"
#include "theme_fixtures.h"
#include "themes/theme_file.h"
#include "themes/theme_pictures.h"
#include "themes/theme_validate.h"

namespace vl::themes {
namespace {

using vl::testing::error_line_count;
using vl::testing::FaultFileSystem;
using vl::testing::read_file;
using testing::image_layer;
namespace fs = std::filesystem;

// An exported file taken apart; pictures holds the raw bytes in the same order as header.pictures.
struct ExportedFile {
  std::size_t header_length = 0;
  Header header;
  std::vector<std::string> pictures;
};

// Its checks do not stop the test: on a short file or a bad header it records the failure and
// returns what it has so far, with no pictures.
ExportedFile read_exported(const fs::path& path) {
  std::string bytes = read_file(path);
  ExportedFile out;
  EXPECT_GE(bytes.size(), 12u);
  if (bytes.size() < 12) return out;
  EXPECT_EQ(bytes.substr(0, 8), "VLTHEME1");
  // The length is little-endian, so the loop starts at the highest byte: 2C 01 00 00 gives 0, 0, 1
  // and then 0x12C, which is 300. The cast keeps bytes from 0x80 up from being sign-extended.
  for (int i = 3; i >= 0; --i) out.header_length = (out.header_length << 8) | static_cast<unsigned char>(bytes[8 + i]);
  auto header = read_header(std::string_view(bytes).substr(12, out.header_length));
  EXPECT_TRUE(header) << (header ? "" : header.error().message);
  if (!header) return out;
  out.header = *header;
  std::size_t at = 12 + out.header_length;
  // The header gives sizes but no offsets, so each picture starts where the one before it ended.
  for (const auto& p : out.header.pictures) {
    out.pictures.push_back(bytes.substr(at, p.bytes));
    at += p.bytes;
  }
  EXPECT_EQ(at, bytes.size()) << "nothing follows the last picture";
  return out;
}


std::vector<std::string> folder_names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // A directory is iterated in no fixed order, so the names are sorted to be comparable.
  std::sort(names.begin(), names.end());
  return names;
}

class ThemeExport : public testing::ThemeCommands {
 protected:
  // The store is set up by the base class first. Exports get a folder of their own, so that a
  // temporary file left behind shows up in its listing.
  void SetUp() override {
    ThemeCommands::SetUp();
    out_dir_ = tmp_ / "out";
    fs::create_directories(out_dir_);
  }
  Result<OJson> export_to(std::int64_t id, const fs::path& path) {
    return call("export_theme", {{"id", id}, {"path", path.string()}});
  }
  fs::path out_dir_;
};

TEST_F(ThemeExport, AThemeWithoutPicturesIsItsPrefixAndHeader) {
  auto target = out_dir_ / "Default.vltheme";
  ASSERT_TRUE(export_to(1, target));
  auto file = read_exported(target);
  EXPECT_EQ(fs::file_size(target), 12 + file.header_length);
  EXPECT_EQ(file.header.format, "vltheme");
  EXPECT_EQ(file.header.version, 1u);
  EXPECT_EQ(file.header.name, "Default");
  EXPECT_EQ(file.header.theme, default_theme());
  EXPECT_TRUE(file.header.pictures.empty());
  EXPECT_EQ(folder_names(out_dir_), std::vector<std::string>{"Default.vltheme"});
}

TEST_F(ThemeExport, PicturesAreStoredOnceInOrderAndReferencedByIndex) {
  auto sunrise = add_media("image", "Sunrise", testing::png_bytes(3000, 's'));
  auto cross = add_media("image", "Cross", testing::png_bytes(100, 'c'));
  auto film = add_media("video", "Film", "\x1a\x45\xdf\xa3 webm", "webm");
  // A colour background: its picture still travels.
  Theme theme = testing::theme_showing(
      "color", sunrise,
      {image_layer("a", cross),
       testing::layer_of("g", "group", std::nullopt,
                         {image_layer("g1", sunrise), image_layer("g2", film), image_layer("g3", 999)}),
       testing::layer_of("t", "text", 12345), image_layer("b", sunrise)});
  // Indexes follow first use, starting with the background: Sunrise becomes 0 and Cross 1, and the
  // later uses of Sunrise point back to 0. The target below also shows that the extension is
  // accepted in upper case.
  auto id = create("Pictures", theme);

  auto target = out_dir_ / "Pictures.VLTHEME";
  ASSERT_TRUE(export_to(id, target));
  auto file = read_exported(target);
  EXPECT_EQ(file.header.pictures, (std::vector<Picture>{{"Sunrise", 3000}, {"Cross", 100}}));
  EXPECT_EQ(file.pictures, (std::vector<std::string>{testing::png_bytes(3000, 's'), testing::png_bytes(100, 'c')}));
  const Theme& t = file.header.theme;
  EXPECT_EQ(t.background.media_id, 0);
  EXPECT_EQ(t.layers[0].media_id, 1);
  EXPECT_EQ(t.layers[1].children[0].media_id, 0);
  EXPECT_EQ(t.layers[1].children[1].media_id, std::nullopt) << "a video is left out";
  EXPECT_EQ(t.layers[1].children[2].media_id, std::nullopt) << "a deleted item is left out";
  EXPECT_EQ(t.layers[2].media_id, 12345) << "a text layer's id passes unchanged";
  EXPECT_EQ(t.layers[3].media_id, 0);
}

TEST_F(ThemeExport, APictureWhoseFileCannotBeReadEndsTheExport) {
  auto gone = add_media("image", "Gone", testing::png_bytes(10));
  auto no_file = add_media("image", "No file", testing::png_bytes(10));
  // Two ways to have no readable picture: here the row names no file, and below the row is intact
  // but its file is gone from the folder.
  exec("UPDATE media SET file=NULL WHERE id=" + std::to_string(no_file));
  fs::remove(dbs_.media_dir / (std::to_string(gone) + ".png"));
  for (auto [media, name] : {std::pair{gone, "Gone"}, std::pair{no_file, "No file"}}) {
    Theme theme = default_theme();
    theme.layers = {image_layer("p", media)};
    auto id = create(name, theme);
    int errors = error_line_count();
    auto r = export_to(id, out_dir_ / "x.vltheme");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), std::string("Could not read the picture \"") + name + "\".");
    // This refusal is answered but not logged, unlike the file system errors in the tests below.
    EXPECT_EQ(error_line_count(), errors);
  }
  EXPECT_TRUE(fs::is_empty(out_dir_));
}

TEST_F(ThemeExport, MoreThanTwentyPicturesAreRefused) {
  Theme theme = default_theme();
  for (int i = 0; i < 21; ++i) {
    // Each layer gets a media item of its own, because a picture used repeatedly is stored once
    // and would not reach the limit.
    theme.layers.push_back(image_layer("p" + std::to_string(i), add_media("image", "P", testing::png_bytes(20))));
  }
  auto id = create("Many", theme);
  EXPECT_EQ(export_to(id, out_dir_ / "x.vltheme").error(), "A theme file can hold at most 20 pictures.");
  EXPECT_TRUE(fs::is_empty(out_dir_));
}

TEST_F(ThemeExport, TheWholeFileMayBeTwoHundredMebibytesAndNoMore) {
  // Sparse pictures, sized so that the file is exactly at the limit.
  auto first = add_media("image", "First", "");
  auto second = add_media("image", "Second", "");
  Theme theme = default_theme();
  theme.layers = {image_layer("a", first), image_layer("b", second)};
  auto id = create("Big", theme);
  // Predicts the header the export will write, using the validated theme and indexes in place of
  // media ids, because its length counts towards the limit.
  Header header{.name = "Big", .theme = validate_theme(theme).value()};
  index_theme_pictures(header.theme, {first, second});
  const std::uint64_t half = 100'000'000;
  header.pictures = {{"First", half}, {"Second", half}};
  // The header was measured with the second size given as 100,000,000. With a limit of 209,715,200
  // bytes, the real size is 109,715,200 less the prefix and header, also nine digits, so the
  // header keeps its length and the total meets the limit exactly.
  const std::uint64_t rest = THEME_FILE_MAX_BYTES - 12 - write_header(header).size() - half;
  ASSERT_EQ(std::to_string(rest).size(), std::to_string(half).size()) << "the header's length stays the same";
  ASSERT_EQ(::truncate((dbs_.media_dir / (std::to_string(first) + ".png")).c_str(), half), 0);
  auto second_file = dbs_.media_dir / (std::to_string(second) + ".png");

  // At the limit every byte is written; the sync fails so that nothing stays.
  FaultFileSystem files;
  dbs_.files = &files;
  ASSERT_EQ(::truncate(second_file.c_str(), static_cast<off_t>(rest)), 0);
  // Getting the injected sync error, and not the message about size, proves that a file exactly at
  // the limit passed the size check.
  files.fail_next(FaultFileSystem::Op::Sync);
  EXPECT_EQ(export_to(id, out_dir_ / "x.vltheme").error(), FaultFileSystem::kInjected);
  // So many separate writes show that the file goes out in pieces and not as one block.
  EXPECT_GT(std::count(files.ops().begin(), files.ops().end(), FaultFileSystem::Op::Write), 200);

  // One byte more must be refused for its size.
  ASSERT_EQ(::truncate(second_file.c_str(), static_cast<off_t>(rest + 1)), 0);
  EXPECT_EQ(export_to(id, out_dir_ / "x.vltheme").error(), "This theme's pictures are too large to export.");
  EXPECT_TRUE(fs::is_empty(out_dir_));
}

TEST_F(ThemeExport, AFailedWriteLeavesTheExistingFileAsItWas) {
  const fs::path target = out_dir_ / "Kept.vltheme";
  const std::string old = "the operator's earlier file";
  auto id = create("Pictures", [&] {
    Theme t = default_theme();
    t.layers = {image_layer("p", add_media("image", "P", testing::png_bytes(3 << 20)))};
    return t;
  }());
  using Op = FaultFileSystem::Op;
  // Every step from creating the temporary file to renaming it fails once. The target is written
  // anew in each pass, so that one pass cannot hide damage done by another.
  for (Op op : {Op::CreateExclusive, Op::Write, Op::Sync, Op::Close, Op::Rename}) {
    SCOPED_TRACE(static_cast<int>(op));
    testing::write_bytes(target, old);
    FaultFileSystem files;
    dbs_.files = &files;
    files.fail_next(op);
    int errors = error_line_count();
    EXPECT_EQ(export_to(id, target).error(), FaultFileSystem::kInjected);
    // A file system failure is logged as well as answered.
    EXPECT_EQ(error_line_count(), errors + 1);
    EXPECT_EQ(read_file(target), old);
    EXPECT_EQ(folder_names(out_dir_), std::vector<std::string>{"Kept.vltheme"}) << "the temporary file is gone";
  }
  // dbs_.files still points at the last pass's object, which ended with the loop, so the real file
  // system must be put back before the next export.
  dbs_.files = &real_file_system();
  ASSERT_TRUE(export_to(id, target));
  EXPECT_EQ(read_exported(target).pictures.at(0), testing::png_bytes(3 << 20));
}

TEST_F(ThemeExport, ALinkAtTheTargetIsReplacedNotFollowed) {
  const fs::path other = tmp_ / "other.txt";
  testing::write_bytes(other, "not to be touched");
  // A rename onto this name replaces the link itself, while opening it for writing would have
  // changed other.txt.
  fs::create_symlink(other, out_dir_ / "Link.vltheme");
  // A link where the temporary file would go is not followed either.
  ASSERT_TRUE(export_to(1, out_dir_ / "Link.vltheme"));
  EXPECT_EQ(read_file(other), "not to be touched");
  EXPECT_FALSE(fs::is_symlink(out_dir_ / "Link.vltheme"));
  EXPECT_EQ(read_exported(out_dir_ / "Link.vltheme").header.name, "Default");
}

TEST_F(ThemeExport, RefusedPathsAndUnknownThemes) {
  // The extension is right here, so it is the relative path that is refused; the next line has a
  // full path with the wrong extension. Both get the same message.
  EXPECT_EQ(export_to(1, "relative.vltheme").error(), "Choose a .vltheme file.");
  EXPECT_EQ(export_to(1, out_dir_ / "x.json").error(), "Choose a .vltheme file.");
  EXPECT_EQ(export_to(99, out_dir_ / "x.vltheme").error(), "Theme not found");
  int errors = error_line_count();
  // The text comes from the system, so the test asks only that there is one.
  EXPECT_NE(export_to(1, tmp_ / "no such folder" / "x.vltheme").error(), "");
  EXPECT_EQ(error_line_count(), errors + 1) << "the system's error is logged";
  EXPECT_TRUE(fs::is_empty(out_dir_));
}

}  // namespace
}  // namespace vl::themes
