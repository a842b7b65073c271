/*
 * Runs the theme import against a real store and media folder, with theme files built byte by
 * byte. A file is a prefix holding the header length, the JSON header, then the pictures' bytes
 * back to back in the order the header lists them. The tests follow an import from the path check
 * through header, theme and pictures to the new rows, and after a refusal or failure they check
 * that the library is as it was. The last test exports a theme and imports it into a second, empty
 * profile.
 */
#include "themes/theme_import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "media/media.h"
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

// One message for damage to the file's structure; faults a user can act on, such as a blank name
// or an empty picture, have their own.
const std::string kInvalid = "This is not a valid theme file.";
// Opens with bytes that the library takes for a video, so the import refuses it for its kind and
// not as unknown data.
const std::string kWebm = "\x1a\x45\xdf\xa3 webm video";

// Drops the eight magic bytes and keeps the four length bytes, so a row can join a length to the
// wrong magic or to a header of another size.
std::string le32(std::uint32_t v) { return write_prefix(v).substr(8); }

// A theme file: the prefix, the header text as given, then the bytes.
std::string file_of(const std::string& header, const std::string& data = "") {
  // The length is counted from the header given, so it is right even when the header is nonsense.
  // Rows that need a false length build the prefix themselves.
  return write_prefix(static_cast<std::uint32_t>(header.size())) + header + data;
}


// A theme whose background and first layer show picture 0 and whose group
// member shows picture 1.
Theme two_picture_theme() {
  // The ids are positions in the file's pictures list, not library ids. Picture 0 is used twice,
  // which shows whether a shared picture becomes one library item or two.
  return testing::theme_showing("image", 0,
                                {image_layer("a", 0), testing::layer_of("g", "group", std::nullopt, {image_layer("g1", 1)})});
}

struct Pic {
  std::string name;
  std::string bytes;
};

// Builds a consistent file. Sizes and bytes are added in the same loop because the header holds no
// offsets: with pictures of 500 and 70 bytes, the second starts 500 bytes after the header.
std::string good_file(const std::string& name, const Theme& theme, const std::vector<Pic>& pics) {
  Header header{.name = name, .theme = theme};
  std::string data;
  for (const auto& p : pics) {
    header.pictures.push_back({p.name, p.bytes.size()});
    data += p.bytes;
  }
  return file_of(write_header(header), data);
}

// Only the format is put in quotes; version, pictures and theme go in as raw JSON, so they can be
// malformed or deeply nested.
std::string header_text(const std::string& format, const std::string& version, const std::string& pictures,
                        const std::string& theme = "{}") {
  return R"({"format":")" + format + R"(","version":)" + version + R"(,"name":"N","theme":)" + theme +
         R"(,"pictures":)" + pictures + "}";
}

class ThemeImport : public testing::ThemeCommands {
 protected:
  void SetUp() override {
    // This override replaces the base one, so it must call it: that is where the store is opened
    // and the commands are registered.
    ThemeCommands::SetUp();
    // Kept apart from the app folder, so the input files do not turn up in the listing of the
    // media folder.
    in_dir_ = tmp_ / "in";
    fs::create_directories(in_dir_);
  }
  // Writing under the same name replaces the earlier file, so the rows of a table can share one
  // path.
  fs::path file(const std::string& bytes, const std::string& name = "t.vltheme") {
    auto path = in_dir_ / name;
    testing::write_bytes(path, bytes);
    return path;
  }
  Result<OJson> import(const fs::path& path) { return call("import_theme", {{"path", path.string()}}); }
  // No row, no file and no theme was added.
  void expect_library_untouched() {
    EXPECT_EQ(query_int("SELECT count(*) FROM media"), 0);
    // A migrated store already holds eight themes, which is why an imported one has id 9 and
    // stands at index 8 of the list.
    EXPECT_EQ(query_int("SELECT count(*) FROM themes"), 8);
    EXPECT_EQ(media_files(), std::vector<std::string>{});
  }
  // Lists each entry in the folder, so a temporary file left behind would show too. The names are
  // sorted because directory iteration has no fixed order.
  std::vector<std::string> media_files() {
    std::vector<std::string> names;
    // open_store() sets the media path without creating the folder, so a missing folder counts as
    // empty.
    if (!fs::exists(dbs_.media_dir)) return names;
    for (const auto& e : fs::directory_iterator(dbs_.media_dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path in_dir_;
};

TEST_F(ThemeImport, AddsThePicturesAndTheThemeWithReferencesToTheNewItems) {
  // The spaces around "Sunrise" are there to be trimmed; the library item is expected without
  // them.
  auto path = file(good_file("Evening", two_picture_theme(),
                             {{" Sunrise ", testing::png_bytes(500, 's')}, {"Cross", testing::png_bytes(70, 'c')}}));
  auto id = import(path);
  ASSERT_TRUE(id) << id.error();
  EXPECT_EQ(*id, 9);
  EXPECT_EQ(query_int("SELECT count(*) FROM media WHERE kind='image'"), 2);
  auto row = ok("list_themes")[8];
  EXPECT_EQ(row["name"], "Evening");
  // The row is ordered JSON and the reader takes the plain kind, so it goes through text.
  auto theme = deserialize_theme_value(Json::parse(row["theme"].dump())).value();
  ASSERT_TRUE(theme.background.media_id);
  const std::int64_t sunrise = *theme.background.media_id;
  // The background and the first layer named the same picture, so both must point at the same new
  // item.
  EXPECT_EQ(theme.layers[0].media_id, sunrise);
  const std::int64_t cross = theme.layers[1].children[0].media_id.value();
  EXPECT_NE(cross, sunrise);
  auto item = media::get_media(db(), dbs_.media_dir, sunrise).value();
  // db() holds the store's lock until this call, so it is given back as soon as the item has been
  // read.
  release_db();
  EXPECT_EQ(item.name, "Sunrise");
  EXPECT_EQ(read_file(item.path), testing::png_bytes(500, 's'));
  // The listing is sorted, so this also expects the pictures to have been added in file order,
  // with the lower id for Sunrise.
  EXPECT_EQ(media_files(), (std::vector<std::string>{std::to_string(sunrise) + ".png", std::to_string(cross) + ".png"}))
      << "no temporary file is left";
}

// Besides the message, the rows fix which check speaks first. Version 2 of another format is
// invalid, not newer, so the format is judged before the version. Where a picture is at fault it
// is the second one, behind a good one, so an import that kept the first would be caught.
TEST_F(ThemeImport, EveryBadFileIsRefusedWithItsMessageAndChangesNothing) {
  const std::string png = testing::png_bytes(40);
  const std::string one_picture = R"([{"name":"P","bytes":40}])";
  std::string many = "[";
  // The pictures are declared as 0 bytes, so the sizes agree with a file that ends after its
  // header. The expected message is the general one, so the count is judged before the pictures
  // are found to be empty.
  for (int i = 0; i < 21; ++i) many += std::string(i ? "," : "") + R"({"name":"P","bytes":0})";
  many += "]";
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  Theme heavy = default_theme();
  // A weight the validation refuses. The expected message is taken from validate_theme() itself,
  // so the row follows its wording.
  heavy.weight = 1;
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  // In the row with bytes beyond any file, 40 and 18446744073709551615 add up past 64 bits and
  // would wrap round to 39, so the sizes cannot simply be summed and compared.
  const Case cases[] = {
      {"11 bytes", std::string("VLTHEME1\0\0\0", 11), kInvalid},
      {"magic in lower case", "vltheme1" + le32(2) + "{}", kInvalid},
      {"H over 1 MiB", "VLTHEME1" + le32(1'048'577) + std::string(1'048'577, ' '), kInvalid},
      {"header past the end", "VLTHEME1" + le32(100) + header_text("vltheme", "1", "[]"), kInvalid},
      {"header not JSON", file_of("{\"format\":"), kInvalid},
      {"format in capitals", file_of(header_text("VLTHEME", "1", "[]")), kInvalid},
      {"a newer version", file_of(header_text("vltheme", "2", "[]")), "This theme file was made by a newer version of the app."},
      {"a newer version of another format", file_of(header_text("other", "2", "[]")), kInvalid},
      {"21 pictures", file_of(header_text("vltheme", "1", many)), kInvalid},
      {"a picture one byte short", file_of(header_text("vltheme", "1", one_picture), png.substr(1)), kInvalid},
      {"a byte left over", file_of(header_text("vltheme", "1", one_picture), png + "x"), kInvalid},
      {"bytes beyond any file",
       file_of(header_text("vltheme", "1", R"([{"name":"P","bytes":40},{"name":"Q","bytes":18446744073709551615}])"), png),
       kInvalid},
      {"nesting too deep", file_of(header_text("vltheme", "1", "[]", R"({"x":)" + deep + "}")), kInvalid},
      {"a theme that fails validation", good_file("N", heavy, {}), validate_theme(heavy).error().message},
      {"a blank name", good_file(" \t", two_picture_theme(), {{"P", png}}), "Give the theme a name."},
      {"a video among the pictures", good_file("N", two_picture_theme(), {{"P", png}, {"Film", kWebm}}),
       "The picture \"Film\" is not an image."},
      {"an empty picture", good_file("N", two_picture_theme(), {{"P", png}, {"Blank", ""}}), "\"Blank\" is empty."},
      {"a picture of no known kind", good_file("N", two_picture_theme(), {{"P", png}, {"Note", "plain text here!!"}}),
       "\"Note\" is not a supported image (PNG, JPEG, WebP, GIF), video (MP4, MOV, WebM) or audio (MP3, M4A, WAV, "
       "OGG, FLAC) file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = import(file(c.bytes));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.message);
    // Checked after each row, so that leftovers are blamed on the file that caused them.
    expect_library_untouched();
  }
}

TEST_F(ThemeImport, AHeaderOfExactlyOneMebibyteIsRead) {
  std::string header = write_header({.name = "Padded", .theme = default_theme()});
  // White space after the object is valid JSON, so newlines pad the header to exactly 1,048,576
  // bytes. The table above refuses a header one byte longer.
  header.resize(1'048'576, '\n');
  auto r = import(file(file_of(header)));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(ok("list_themes")[8]["name"], "Padded");
}

TEST_F(ThemeImport, PathsThatCannotBeATheme) {
  // A folder with the right extension gets past the path check and must fail when it is read.
  fs::create_directories(in_dir_ / "folder.vltheme");
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {"t.vltheme", "Choose a .vltheme file."},
      {(in_dir_ / "t.json").string(), "Choose a .vltheme file."},
      {(in_dir_ / "missing.vltheme").string(), "Could not read that file."},
      {(in_dir_ / "folder.vltheme").string(), "Could not read that file."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("import_theme", {{"path", c.path}}).error(), c.message) << c.path;
  }
  expect_library_untouched();
}

TEST_F(ThemeImport, TheWholeFileMayBeTwoHundredMebibytes) {
  // Sparse: one picture fills the file up to the limit.
  Header header{.name = "Big", .theme = default_theme(), .pictures = {{"Huge", 0}}};
  std::uint64_t bytes = 0;
  // The picture's size is written in the header, so its number of digits changes the header's
  // length and with it the room left. The first round measures with a single 0, the second with
  // the long number, and the third settles the result, which the assertion below confirms.
  for (int i = 0; i < 3; ++i) {
    header.pictures[0].bytes = bytes;
    bytes = THEME_FILE_MAX_BYTES - 12 - write_header(header).size();
  }
  header.pictures[0].bytes = bytes;
  ASSERT_EQ(12 + write_header(header).size() + bytes, THEME_FILE_MAX_BYTES);
  auto path = file(file_of(write_header(header), testing::png_bytes(16)));
  // Only 16 bytes of picture were written; extending the file fills the rest with zeros without
  // writing them out.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(THEME_FILE_MAX_BYTES)), 0);
  // At exactly the limit the file is let in, and the refusal comes from the limit for one picture.
  EXPECT_EQ(import(path).error(), "\"Huge\" is larger than 50 MB.") << "the file was read up to its pictures";
  // With one byte more, the size of the whole file is refused first, ahead of the byte left over.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(THEME_FILE_MAX_BYTES + 1)), 0);
  EXPECT_EQ(import(path).error(), "That file is too large to be a theme.");
  expect_library_untouched();
}

TEST_F(ThemeImport, AFailureAfterThePicturesTakesThemOutAgain) {
  auto path = file(good_file("N", two_picture_theme(), {{"P", testing::png_bytes(64)}, {"Q", testing::png_bytes(65)}}));
  // The trigger makes the insert of the theme fail, when the pictures are already in the library
  // and have to be removed again.
  exec("CREATE TRIGGER refuse BEFORE INSERT ON themes BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  EXPECT_EQ(import(path).error(), "refused by the test");
  exec("DROP TRIGGER refuse");
  expect_library_untouched();

  using Op = FaultFileSystem::Op;
  // A failure at any of these steps in storing a picture must leave neither a row nor a file, a
  // temporary one included.
  for (Op op : {Op::CreateExclusive, Op::Write, Op::Sync, Op::Close, Op::Rename, Op::SyncFolder}) {
    SCOPED_TRACE(static_cast<int>(op));
    FaultFileSystem files;
    dbs_.files = &files;
    files.fail_next(op);
    EXPECT_NE(import(path).error(), "");
    expect_library_untouched();
  }
  // The last FaultFileSystem ended with the loop, so the pointer must be set back before the next
  // import uses it.
  dbs_.files = &real_file_system();
  // The same file now imports, so the failures above came from the injected faults and not from
  // its contents.
  EXPECT_TRUE(import(path));
}

TEST_F(ThemeImport, AFailedWriteOfAPictureIsLogged) {
  auto path = file(good_file("N", two_picture_theme(), {{"P", testing::png_bytes(64)}}));
  FaultFileSystem files;
  dbs_.files = &files;
  files.fail_next(FaultFileSystem::Op::Write);
  // The log folder is shared between tests, so only the difference in the count means anything.
  int errors = error_line_count();
  EXPECT_EQ(import(path).error(), FaultFileSystem::kInjected);
  EXPECT_EQ(error_line_count(), errors + 1);
}

TEST_F(ThemeImport, TwoImportsAtOnceEachGetTheirOwnCopies) {
  // Pictures of 2 and 3 MiB take a while to write, which makes it likelier that the two imports
  // overlap.
  auto path = file(good_file("Twin", two_picture_theme(), {{"P", testing::png_bytes(2 << 20, 'a')},
                                                          {"Q", testing::png_bytes(3 << 20, 'b')}}));
  // Each thread writes only its own result, and both are read after the joins. The starting value
  // is an error, so a thread that stored nothing would fail the test.
  Result<std::int64_t> first = fail("not run"), second = fail("not run");
  std::thread a([&] { first = import_theme_file(dbs_, path.string()); });
  std::thread b([&] { second = import_theme_file(dbs_, path.string()); });
  a.join();
  b.join();
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(second) << second.error();
  EXPECT_NE(*first, *second);
  EXPECT_EQ(query_int("SELECT count(*) FROM media"), 4);
  // Two imports of two pictures make four files; a lower count would mean that two rows share one.
  EXPECT_EQ(query_int("SELECT count(DISTINCT file) FROM media"), 4);
  EXPECT_EQ(media_files().size(), 4u);
  EXPECT_EQ(query_int("SELECT count(*) FROM themes WHERE name='Twin'"), 2) << "a name may be taken twice";
}

TEST_F(ThemeImport, ARoundTripIntoAFreshProfileKeepsTheThemeAndItsPictures) {
  auto sunrise = add_media("image", "Sunrise", testing::png_bytes(4000, 's'));
  auto cross = add_media("image", "Cross", testing::png_bytes(90, 'c'));
  // Besides the two real pictures, the theme refers to 4242, which is not in the library, and
  // gives a text layer the id 77. No line below adjusts the 77, so what becomes of it is left to
  // validate_theme().
  Theme theme = testing::theme_showing(
      "image", sunrise,
      {image_layer("a", sunrise),
       testing::layer_of("g", "group", std::nullopt, {image_layer("g1", cross), image_layer("g2", 4242)}),
       testing::layer_of("t", "text", 77)});
  auto id = create("Round trip", theme);
  auto exported = in_dir_ / "round.vltheme";
  ASSERT_TRUE(call("export_theme", {{"id", id}, {"path", exported.string()}}));

  // A second store with its own media folder, reached through the same registered commands.
  Dbs fresh;
  open_store(fresh, tmp_ / "fresh");
  auto new_id = call_in(fresh, "import_theme", {{"path", exported.string()}});
  ASSERT_TRUE(new_id) << new_id.error();
  auto rows = call_in(fresh, "list_themes").value();
  auto got = deserialize_theme_value(Json::parse(rows.back()["theme"].dump())).value();
  EXPECT_EQ(rows.back()["name"], "Round trip");

  // This guard is held to the end of the test, so the commands on the fresh store have to run
  // before it.
  auto db = fresh.events_db.lock().value();
  // value() throws on an empty reference, so a reference lost on the way fails the test here.
  auto copy_of = [&](std::optional<std::int64_t> ref) { return media::get_media(*db, fresh.media_dir, ref.value()).value(); };
  const auto new_sunrise = copy_of(got.background.media_id);
  const auto new_cross = copy_of(got.layers[1].children[0].media_id);
  EXPECT_EQ(new_sunrise.name, "Sunrise");
  EXPECT_EQ(read_file(new_sunrise.path), testing::png_bytes(4000, 's'));
  EXPECT_EQ(new_cross.name, "Cross");
  EXPECT_EQ(read_file(new_cross.path), testing::png_bytes(90, 'c'));

  // The imported theme is expected in validated form, so the comparison starts from that and
  // replaces only the media ids, which are new in each library.
  Theme expected = validate_theme(theme).value();
  expected.background.media_id = new_sunrise.id;
  expected.layers[0].media_id = new_sunrise.id;
  expected.layers[1].children[0].media_id = new_cross.id;
  expected.layers[1].children[1].media_id = std::nullopt;  // its picture was not in the library
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace vl::themes
