// Files enter the library only here. prepare_media_import checks a source and
// copies it into the media folder under a temporary name without any lock;
// finish_media_import, with the events store locked, makes its row and gives
// the copy its final name, all or nothing.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "core/sqlite.h"
#include "lib/file_system.h"
#include "media/media.h"

namespace vl::media {

// A file this process owns until it is handed on: removed when dropped.
class OwnedFile {
 public:
  OwnedFile(std::filesystem::path path, FileSystem& fs) : path_(std::move(path)), fs_(&fs) {}
  OwnedFile(OwnedFile&& other) noexcept : path_(std::move(other.path_)), fs_(other.fs_) { other.path_.clear(); }
  OwnedFile& operator=(OwnedFile&&) = delete;
  ~OwnedFile() {
    if (!path_.empty()) (void)fs_->remove(path_);
  }
  const std::filesystem::path& path() const { return path_; }
  // The file went to `to` (a rename): that name is owned from now on.
  void moved_to(std::filesystem::path to) { path_ = std::move(to); }
  // Someone else keeps the file now.
  void release() { path_.clear(); }

 private:
  std::filesystem::path path_;
  FileSystem* fs_;
};

struct PreparedImport {
  std::string name;  // the display name
  OwnedFile temp;    // ".import-{pid}-{n}.tmp" in the media folder, synced
  std::string kind;
  std::string ext;
  std::uint64_t bytes = 0;
};

// Checks the source (a plain, non-empty file of a supported kind within its
// size limit, all read from one descriptor) and copies it into the media
// folder, creating that folder (mode 0700) when missing. The copy reads the
// same descriptor and stops past the limit, so a file swapped or grown after
// the checks cannot pass. Fails with the message for the operator; nothing is
// left on disk then.
Result<PreparedImport> prepare_media_import(const std::filesystem::path& media_dir, std::string_view source,
                                            FileSystem& fs = real_file_system());

// A file that this process wrote into the media folder (under a name starting
// with ".import-", so that the start's tidying removes it) and synced, taken as
// an import without copying it again: the same checks as for a source, their
// messages naming `name`, which also becomes the display name.
Result<PreparedImport> adopt_media_import(OwnedFile written, std::string_view name);

// With the events store locked: the row, the copy renamed to "{id}.{ext}" and
// the folder synced, the row's file name, in one savepoint. On any failure the
// row is rolled back and the file removed, so no row ever names a missing file
// and no file is left under a final name. Messages are SQLite's or the file
// system's text, unmarked (the import answers them per file).
Result<Media> finish_media_import(sqlite::Connection& db, const std::filesystem::path& media_dir,
                                  PreparedImport prepared, FileSystem& fs = real_file_system());

// Trims the name and brings it to NFC. "Give it a name." when nothing is left,
// "Not found" when no row has the id, SQLite's text (unmarked) otherwise.
Status set_media_name(sqlite::Connection& db, std::int64_t id, std::string_view name);

// The source's last component, as messages name it; "file" when there is none
// or it is not valid Unicode.
std::string import_message_name(std::string_view source);

// {"item": the record or null, "error": the message or null}.
OJson import_outcome_json(const Result<Media>& outcome);

}  // namespace vl::media
