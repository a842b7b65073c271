/*
 * Drives an import through its two halves against a real SQLite store and a temporary folder.
 * Preparing checks the source and copies it to a temporary name in the media folder; finishing
 * adds the row and gives the copy its final name, built from the row's id. The fixture chains
 * both, with a file system that can fail a chosen step or run a hook between the checks and the
 * copy. Tests then compare the result or error text, the rows, and the names left in the folder.
 * The last ones cover renaming and the JSON form of an outcome.
 */
#include "media/media_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "media/media_kind.h"
#include "media_fixtures.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace vl::media {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::write_media;
using testing::write_sparse_media;

class MediaImport : public ::testing::Test {
 protected:
  void SetUp() override { db_ = testing::open_events_store(tmp_ / "events.db"); }
  // Not created by the fixture, so tests can see whether an import made it.
  fs::path media() const { return tmp_ / "app" / "media"; }
  fs::path source(const std::string& name) const { return tmp_ / "in" / name; }
  Result<Media> import(const fs::path& path) {
    // A refusal returns from here, so finish_media_import() runs just for a source that was
    // checked and copied in full.
    auto prepared = VL_TRY(prepare_media_import(media(), path.string(), files_));
    return finish_media_import(db_, media(), std::move(prepared), files_);
  }
  std::int64_t rows() { return db_.query_int("SELECT count(*) FROM media").value(); }

  // Declared first and so destroyed last: the connection is closed before its folder is removed.
  testing::TempDir tmp_;
  sqlite::Connection db_;
  // Passed to both halves, so a fault armed with fail_next() may strike in either, and a hook set
  // here fires when the temporary copy is created.
  testing::HookedFileSystem files_;
};

TEST_F(MediaImport, EveryKindIsTakenByItsContentAndStoredUnderItsOwnExtension) {
  struct Case {
    const char* file;
    std::string head;
    const char* kind;
    const char* ext;
  };
  // The name's extension is often wrong or unusual on purpose: photo.mp3 holds a PNG head and must
  // come out as an image stored with .png. Heads with zero bytes in the middle are built with an
  // explicit length, since a plain literal would end at the first zero.
  const Case cases[] = {
      {"a.png", testing::kPngHead, "image", "png"},
      {"photo.JPEG", testing::kJpegHead, "image", "jpg"},
      {"b.gif", "GIF89a\x01\0", "image", "gif"},
      {"c.webp", std::string("RIFF\0\0\0\0WEBPVP8 ", 16), "image", "webp"},
      {"d.mp4", testing::ftyp_head("isom"), "video", "mp4"},
      {"e.mov", testing::ftyp_head("qt  "), "video", "mov"},
      {"f.m4a", testing::ftyp_head("M4A "), "audio", "m4a"},
      {"book.m4b", testing::ftyp_head("M4B "), "audio", "m4a"},
      {"clip.m4v", testing::ftyp_head("M4V "), "video", "mp4"},
      {"g.mp3", testing::kMp3Head, "audio", "mp3"},
      {"untagged.mp3", "\xFF\xFB\x90\x64", "audio", "mp3"},
      {"h.wav", std::string("RIFF\0\0\0\0WAVEfmt ", 16), "audio", "wav"},
      {"song.oga", std::string("OggS\0\x02", 6), "audio", "ogg"},
      {"i.flac", "fLaC", "audio", "flac"},
      {"j.webm", testing::kWebmHead, "video", "webm"},
      {"photo.mp3", testing::kPngHead, "image", "png"},
  };
  std::int64_t previous = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    write_media(source(c.file), c.head);
    auto m = import(source(c.file));
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->kind, c.kind);
    // Ids must rise from one import to the next, as the stored file name is made from the id.
    EXPECT_GT(m->id, previous);
    previous = m->id;
    EXPECT_EQ(m->path, (media() / (std::to_string(m->id) + "." + c.ext)).string());
    EXPECT_EQ(m->bytes, static_cast<std::int64_t>(fs::file_size(source(c.file))));
    EXPECT_EQ(testing::read_file(m->path), testing::read_file(source(c.file)));
    EXPECT_EQ(m->thumb, std::nullopt);
    EXPECT_EQ(m->last_used, std::nullopt);
    EXPECT_TRUE(fs::exists(source(c.file))) << "the source is only read";
  }
  // The rename must have used up the temporary name of each import.
  for (const auto& name : folder_names(media())) EXPECT_FALSE(name.starts_with(".import-")) << name;
  EXPECT_EQ(rows(), static_cast<std::int64_t>(std::size(cases)));
}

TEST_F(MediaImport, RefusedFilesLeaveNoTrace) {
  fs::create_directories(source("folder.png"));
  write_media(source("empty.png"), "", 0);
  write_media(source("photo.png"), "just some text pretending");
  // A lone 0xFF, with no filler: an MP3 frame header cannot be told from its first byte, and the
  // default filler would supply a second one.
  write_media(source("one.mp3"), "\xFF", 0);
  // Twelve bytes, one short of what the WebP test needs. Filler would make the file long enough to
  // be taken, so there is none.
  write_media(source("riff.webp"), std::string("RIFF\0\0\0\0WEBP", 12), 0);
  // A well-formed ftyp box whose brand is a still-image format, which must not pass as MP4.
  write_media(source("phone.mp4"), testing::ftyp_head("heic"));
  write_media(source("radio.mp3"), "\xFF\xF1\x50\x80");
  write_media(source("   .png"), "not a picture");
  ::mkfifo(source("pipe.png").c_str(), 0600);
  // The expected texts are beginnings of messages. The pipe has no writer, so an import that
  // opened it in blocking mode would hang here. The last two cases have no file name to quote: a
  // path ending in a slash is reported by its folder name, and the root as "file".
  const std::pair<fs::path, std::string> cases[] = {
      {source("folder.png"), "\"folder.png\" is not a file."},
      {source("pipe.png"), "\"pipe.png\" is not a file."},
      {source("gone.png"), "Could not read \"gone.png\"."},
      {source("photo.png") / "x.png", "Could not read \"x.png\"."},
      {source("empty.png"), "\"empty.png\" is empty."},
      {source("photo.png"), "\"photo.png\" is not a supported image (PNG, JPEG, WebP, GIF), video (MP4, MOV, WebM) "
                            "or audio (MP3, M4A, WAV, OGG, FLAC) file."},
      {source("one.mp3"), "\"one.mp3\" is not a supported image"},
      {source("riff.webp"), "\"riff.webp\" is not a supported image"},
      {source("phone.mp4"), "\"phone.mp4\" is not a supported image"},
      {source("radio.mp3"), "\"radio.mp3\" is not a supported image"},
      {source("   .png"), "\"   .png\" is not a supported image"},
      {tmp_ / "in" / "", "\"in\" is not a file."},
      {fs::path("/"), "\"file\" is not a file."},
  };
  for (const auto& [path, message] : cases) {
    auto m = import(path);
    ASSERT_FALSE(m) << path;
    EXPECT_TRUE(m.error().message.starts_with(message)) << m.error();
    EXPECT_FALSE(m.error().log) << "refusals are answered, not logged";
  }
  EXPECT_FALSE(fs::exists(media())) << "the folder is made only for a file that passed every check";
  EXPECT_EQ(rows(), 0);
}

TEST_F(MediaImport, EachLimitHoldsAtItsBoundary) {
  struct Case {
    const char* file;
    std::string head;
    std::uint64_t size;
    const char* refusal;  // nullptr: taken
  };
  // Limits are inclusive and count in units of 1024: 50 * 1024 * 1024 = 52,428,800 bytes is taken
  // and one byte more is refused. The same 52,428,801 bytes pass as WebM, because the limit
  // follows the detected kind and video may reach 2 GB.
  const Case cases[] = {
      {"exact.png", testing::kPngHead, 52'428'800, nullptr},
      {"over.png", testing::kPngHead, 52'428'801, "\"over.png\" is larger than 50 MB."},
      {"image-size.webm", testing::kWebmHead, 52'428'801, nullptr},
      {"exact.mp3", testing::kMp3Head, 524'288'000, nullptr},
      {"over.mp3", testing::kMp3Head, 524'288'001, "\"over.mp3\" is larger than 500 MB."},
      {"exact.mp4", testing::ftyp_head("isom"), 2'147'483'648, nullptr},
      {"film.mp4", testing::ftyp_head("isom"), 2'147'483'649, "\"film.mp4\" is larger than 2 GB."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Sparse, so a 2 GB source takes hardly any disk space.
    write_sparse_media(source(c.file), c.head, c.size);
    auto m = import(source(c.file));
    if (c.refusal) {
      ASSERT_FALSE(m);
      EXPECT_EQ(m.error(), c.refusal);
    } else {
      ASSERT_TRUE(m) << m.error();
      EXPECT_EQ(m->bytes, static_cast<std::int64_t>(c.size));
      EXPECT_EQ(fs::file_size(m->path), c.size);
      // A copy that wrote the zeros out would take the full size on disk, 2 GB for exact.mp4.
      EXPECT_LT(testing::allocated_bytes(m->path), 1u << 20) << "holes stay holes";
      EXPECT_EQ(testing::read_head(m->path, c.head.size()), c.head);
    }
    fs::remove(source(c.file));
  }
  // The taken ones: exact.png, image-size.webm, exact.mp3 and exact.mp4.
  EXPECT_EQ(rows(), 4);
}

TEST_F(MediaImport, DisplayNamesAreTrimmedAndNormalisedAndKeepEveryCharacter) {
  // The last extension is dropped, then Unicode white space is trimmed, U+3000 included. A name
  // that ends up empty becomes "Media". An e followed by a combining accent is composed into one
  // character. Markup stays as typed, and the leading dot of ".hidden" does not start an
  // extension.
  const std::pair<const char*, const char*> cases[] = {
      {"  Sunrise  .png", "Sunrise"},
      {"   .png", "Media"},
      {"\u3000Title\u3000.png", "Title"},
      {"Cafe\u0301.png", "Caf\u00e9"},
      {"<img src=x onerror=alert(1)> & \"q\".png", "<img src=x onerror=alert(1)> & \"q\""},
      {"\u05e9\u05dc\u05d5\u05dd \U0001F3B5.png", "\u05e9\u05dc\u05d5\u05dd \U0001F3B5"},
      {"a.b.png", "a.b"},
      {"noext", "noext"},
      {".hidden", ".hidden"},
  };
  for (const auto& [file, name] : cases) {
    write_media(source(file), testing::kPngHead);
    auto m = import(source(file));
    ASSERT_TRUE(m) << file << ": " << m.error();
    EXPECT_EQ(m->name, name) << file;
  }
}

TEST_F(MediaImport, TheMediaFolderIsPrivateAndItsFailureIsTheSystemsText) {
  write_media(source("a.png"), testing::kPngHead);
  ASSERT_TRUE(import(source("a.png")));
  struct stat st {};
  ASSERT_EQ(::stat(media().c_str(), &st), 0);
  // Owner access alone: no bits for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A plain file now sits at the folder's path, so creating the folder fails with EEXIST, which is
  // error 17 on Linux.
  fs::remove_all(media());
  write_media(media(), "a file where the folder goes", 0);
  auto m = import(source("a.png"));
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error(), "File exists (os error 17)");
}

TEST_F(MediaImport, ASourceSwappedGrownOrRemovedAfterItsChecksCannotSlipThrough) {
  // Swapped: the copy reads the descriptor that was checked.
  write_media(source("swap.png"), testing::kPngHead);
  const std::string checked = testing::read_file(source("swap.png"));
  // rename() puts a different file under the name, while the descriptor opened earlier still
  // refers to the old one. Overwriting swap.png in place would instead change the very file that
  // was checked.
  files_.before_create = [&] {
    write_media(source("other.txt"), "plain text, not a picture");
    fs::rename(source("other.txt"), source("swap.png"));
  };
  auto swapped = import(source("swap.png"));
  ASSERT_TRUE(swapped) << swapped.error();
  EXPECT_EQ(testing::read_file(swapped->path), checked);

  // Removed: the same.
  write_media(source("gone.png"), testing::kPngHead);
  const std::string before = testing::read_file(source("gone.png"));
  // An unlinked file stays readable through a descriptor that is already open.
  files_.before_create = [&] { fs::remove(source("gone.png")); };
  auto removed = import(source("gone.png"));
  ASSERT_TRUE(removed) << removed.error();
  EXPECT_EQ(testing::read_file(removed->path), before);

  // Grown past the limit: the copy stops one byte past it.
  write_sparse_media(source("grows.png"), testing::kPngHead, 1000);
  // Resized in place, so the open descriptor sees the growth. The size check saw 1000 bytes and
  // passed; the limit has to be applied again while copying.
  files_.before_create = [&] { fs::resize_file(source("grows.png"), 3'000'000'000); };
  auto grown = import(source("grows.png"));
  ASSERT_FALSE(grown);
  EXPECT_EQ(grown.error(), "\"grows.png\" is larger than 50 MB.");

  // Shrunk to nothing.
  write_media(source("shrinks.png"), testing::kPngHead);
  // The head was already recognised as PNG, so the emptiness can show only in the number of bytes
  // copied.
  files_.before_create = [&] { fs::resize_file(source("shrinks.png"), 0); };
  auto shrunk = import(source("shrinks.png"));
  ASSERT_FALSE(shrunk);
  EXPECT_EQ(shrunk.error(), "\"shrinks.png\" is empty.");

  EXPECT_EQ(rows(), 2);
  // Refused imports took no id, and the two ids have one digit each, so import order is also
  // sorted order.
  EXPECT_EQ(folder_names(media()), (std::vector<std::string>{std::to_string(swapped->id) + ".png",
                                                             std::to_string(removed->id) + ".png"}));
}

TEST_F(MediaImport, AFailedCopyLeavesNothingBehind) {
  using Op = testing::FaultFileSystem::Op;
  write_media(source("a.png"), testing::kPngHead);
  // The steps of preparing, in order. A failing close counts too, since a write error may be
  // reported that late.
  for (Op op : {Op::CreateExclusive, Op::CopyData, Op::Sync, Op::Close}) {
    files_.fail_next(op);
    auto m = import(source("a.png"));
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error(), std::string("Could not copy \"a.png\": ") + testing::FaultFileSystem::kInjected);
    EXPECT_TRUE(folder_names(media()).empty());
  }
  EXPECT_EQ(rows(), 0);
}

TEST_F(MediaImport, AFailedFinishRollsBackTheRowAndRemovesTheFile) {
  using Op = testing::FaultFileSystem::Op;
  write_media(source("Hymn.png"), testing::kPngHead);
  // Errors of finishing quote the display name "Hymn", while errors of the copy quote the file
  // name with its extension.
  const std::string could_not_save = std::string("Could not save \"Hymn\": ") + testing::FaultFileSystem::kInjected;
  struct Case {
    std::function<void()> arrange;
    std::string error;
  };
  // The first two cases fail a file step, the others a database step. Finishing inserts the row
  // and later sets its file column with an UPDATE, so the triggers hit those two statements
  // separately. They are TEMP, so they belong to this connection. ASSERT_TRUE inside a lambda
  // leaves just the lambda, not the test.
  const Case cases[] = {
      {[&] { files_.fail_next(Op::Rename); }, could_not_save},
      {[&] { files_.fail_next(Op::SyncFolder); }, could_not_save},
      {[&] { ASSERT_TRUE(db_.exec("CREATE TEMP TRIGGER no_rows BEFORE INSERT ON media BEGIN SELECT RAISE(ABORT, 'insert refused'); END")); },
       "insert refused"},
      {[&] { ASSERT_TRUE(db_.exec("CREATE TEMP TRIGGER no_file AFTER UPDATE OF file ON media BEGIN SELECT RAISE(ABORT, 'update refused'); END")); },
       "update refused"},
  };
  for (const auto& c : cases) {
    c.arrange();
    // Calls the halves separately, so the test can tell that preparing succeeded and the error
    // came from finishing.
    auto prepared = prepare_media_import(media(), source("Hymn.png").string(), files_);
    ASSERT_TRUE(prepared) << prepared.error();
    auto m = finish_media_import(db_, media(), std::move(*prepared), files_);
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error(), c.error);
    EXPECT_EQ(rows(), 0);
    // The SyncFolder case fails after the rename, so the file must be removed under its final
    // name, not its temporary one.
    EXPECT_TRUE(folder_names(media()).empty()) << ::testing::PrintToString(folder_names(media()));
    (void)db_.exec("DROP TRIGGER IF EXISTS temp.no_rows; DROP TRIGGER IF EXISTS temp.no_file;");
  }
  // The store is left as it was: the next import goes through.
  EXPECT_TRUE(import(source("Hymn.png")));
}

TEST_F(MediaImport, APreparedImportThatIsNeverFinishedTakesItsCopyAway) {
  write_media(source("a.png"), testing::kPngHead);
  {
    auto prepared = prepare_media_import(media(), source("a.png").string(), files_);
    ASSERT_TRUE(prepared);
    EXPECT_TRUE(fs::exists(prepared->temp.path()));
    // The process id in the name keeps two running processes from choosing the same temporary
    // file.
    EXPECT_TRUE(prepared->temp.path().filename().string().starts_with(".import-" + std::to_string(::getpid()) + "-"));
  }
  EXPECT_TRUE(folder_names(media()).empty());
}

TEST_F(MediaImport, RenamingTrimsAndRefusesBlankNamesAndUnknownIds) {
  write_media(source("a.png"), testing::kPngHead);
  auto m = import(source("a.png")).value();
  // The no-break space U+00A0 is trimmed like an ordinary one.
  EXPECT_TRUE(set_media_name(db_, m.id, "  Hymn\u00a0 "));
  EXPECT_EQ(get_media(db_, media(), m.id)->name, "Hymn");
  EXPECT_EQ(set_media_name(db_, m.id, " \t\u2003 ").error(), "Give it a name.");
  EXPECT_EQ(set_media_name(db_, m.id + 1, "Other").error(), "Not found");
  // Neither refused call changed the stored name.
  EXPECT_EQ(get_media(db_, media(), m.id)->name, "Hymn");
}

TEST(ImportOutcome, OneOfItemAndErrorInThatOrder) {
  // In order: id, kind, name, bytes, path, thumb, last_used.
  Media m{7, "audio", "Bells", 12, "/m/7.mp3", std::nullopt, std::nullopt};
  EXPECT_EQ(import_outcome_json(m).dump(),
            R"({"item":{"id":7,"kind":"audio","name":"Bells","bytes":12,"path":"/m/7.mp3","thumb":null,"last_used":null},"error":null})");
  // An error converts to the same result type. Both keys are present either way, with null for the
  // one that does not apply.
  EXPECT_EQ(import_outcome_json(fail("\"x.txt\" is empty.")).dump(), R"({"item":null,"error":"\"x.txt\" is empty."})");
}

}  // namespace
}  // namespace vl::media
