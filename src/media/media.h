// One media library file as the rest of the program sees it, and how rows of
// the media table become one. Functions take a connection the caller has to
// itself and the media folder; none locks, logs or touches the page.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "core/sqlite.h"

namespace vl::media {

struct Media {
  std::int64_t id = 0;
  std::string kind;  // "image", "video" or "audio"
  std::string name;  // display name
  std::int64_t bytes = 0;
  std::string path;                  // the file's full path; "" when the row has no file
  std::optional<std::string> thumb;  // the thumbnail's full path
  std::optional<std::string> last_used;

  bool operator==(const Media&) const = default;
};

// The columns every reading of whole rows selects, in media_from_row's order.
// The size is only ever shown: one that an older release left as text or a
// fraction reads as a whole number (text as 0) instead of hiding the library.
inline constexpr std::string_view kMediaColumns =
    "id, kind, name, CAST(bytes AS INTEGER), file, thumb, last_used";

// Whether a stored file name may be joined onto the media folder: a bare name,
// not "." or "..", without a separator or NUL. Anything else counts as no file.
bool is_bare_file_name(std::string_view name);

// The media folder joined with a name, as a path.
std::filesystem::path media_folder_join(const std::filesystem::path& folder, std::string_view name);

// The full path of a stored file name as text (invalid UTF-8 of the folder
// replaced by U+FFFD); absent when the name is absent or not a bare name.
std::optional<std::string> media_file_path(const std::optional<std::string>& stored,
                                           const std::filesystem::path& folder);

// Maps a row selected with kMediaColumns. A column of the wrong type fails.
Result<Media> media_from_row(const sqlite::Statement& row, const std::filesystem::path& folder);

// The row with that id. No row is the error sqlite::kNoRows, which callers tell
// apart from other failures; nothing is logged.
Result<Media> get_media(sqlite::Connection& db, const std::filesystem::path& folder, std::int64_t id);

// Steps a prepared statement over kMediaColumns to the end; the first row that
// fails ends the listing with its error.
Result<std::vector<Media>> read_media_rows(sqlite::Statement& st, const std::filesystem::path& folder);

// {"id","kind","name","bytes","path","thumb","last_used"}, in that order.
OJson serialize_media(Media media);

// Steps the statement as read_media_rows does and answers the array of the
// records as JSON text, written as json_text writes their serialize_media
// objects, without building them: a library of thousands of files is listed
// after every import and touch. `expected_rows` sizes the text at once: a text
// of megabytes grown step by step costs more in fresh pages than in writing.
Result<std::string> media_rows_json_text(sqlite::Statement& st, const std::filesystem::path& folder,
                                         std::size_t expected_rows = 0);

}  // namespace vl::media
