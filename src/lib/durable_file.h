// The one way the program writes a file that must survive a crash: the bytes go
// to a temporary file beside the target (created new, O_EXCL), are synced,
// renamed over the target, and the folder is synced. A reader sees the old file
// or the new one, never a mix.
#pragma once
#include <filesystem>
#include <string_view>

#include "core/result.h"
#include "lib/file_system.h"

namespace vl {

// For large files written in chunks:
//   auto out = VL_TRY(DurableWriter::open(path));
//   VL_CHECK(out.write(chunk));  ...
//   VL_CHECK(out.commit());
// A writer dropped before commit, or after any failure, removes its temporary
// file and leaves the target as it was.
// How the temporary file beside the target is named.
enum class TempName {
  // "{target}.part", a leftover of an interrupted write removed first: for the
  // program's own files, one writer per target at a time.
  Fixed,
  // "{target}.tmp-{pid}-{n}", new each time, nothing removed: for a target the
  // operator chose, where a file of any fixed name could be theirs.
  Unique,
};

class DurableWriter {
 public:
  static Result<DurableWriter> open(std::filesystem::path target, FileSystem& fs = real_file_system(),
                                    TempName naming = TempName::Fixed);

  DurableWriter(DurableWriter&& other) noexcept;
  DurableWriter& operator=(DurableWriter&&) = delete;
  ~DurableWriter();

  Status write(std::string_view chunk);
  // After a failure at the folder sync the new file is in place but may not
  // survive a crash; after any earlier failure the target is untouched.
  Status commit();
  // Whether commit got past the rename: the new file has the target's name
  // (even when the folder sync after it failed).
  bool in_place() const { return in_place_; }

  // The fixed temporary name.
  static std::filesystem::path temp_path(const std::filesystem::path& target);
  // Where this writer's bytes are until commit.
  const std::filesystem::path& temp() const { return temp_; }

 private:
  DurableWriter(FileSystem& fs, std::filesystem::path target, std::filesystem::path temp, int fd);
  Status give_up(Status failure);
  void abandon();

  FileSystem* fs_;
  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;  // -1 once closed
  bool open_ = true;  // false once committed or abandoned
  bool in_place_ = false;
};

Status write_file_durably(const std::filesystem::path& target, std::string_view bytes,
                          FileSystem& fs = real_file_system());

// Streams source into target through a DurableWriter. Errors are the system's text.
Status copy_file_durably(const std::filesystem::path& source, const std::filesystem::path& target,
                         FileSystem& fs = real_file_system());

}  // namespace vl
