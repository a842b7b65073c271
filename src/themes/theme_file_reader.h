// Opening a theme file for import: every check of its structure runs here,
// before anything is written, and without reading the pictures' bytes.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "themes/theme_file.h"

namespace vl::themes {

// Where one picture's bytes lie in the file.
struct PictureRange {
  std::uint64_t offset = 0;
  std::uint64_t bytes = 0;
};

class ThemeFileReader {
 public:
  // Checks, in this order: the path ("Choose a .vltheme file."), that the file
  // can be opened and measured ("Could not read that file."), its size ("That
  // file is too large to be a theme."), the magic, H and the header ("This is
  // not a valid theme file."), the version ("This theme file was made by a
  // newer version of the app."), the picture count, and that the pictures
  // fill the rest of the file exactly (invalid again).
  static Result<ThemeFileReader> open(std::string_view path);

  ThemeFileReader(ThemeFileReader&& other) noexcept;
  ThemeFileReader& operator=(ThemeFileReader&&) = delete;
  ~ThemeFileReader();

  const Header& header() const { return header_; }
  Header& header() { return header_; }
  const std::vector<PictureRange>& pictures() const { return pictures_; }

  // Hands picture i's bytes to sink in chunks. A file cut short since it was
  // opened: "Could not read that file.".
  Status read_picture(std::size_t i, const std::function<Status(std::string_view)>& sink) const;
  // Up to n bytes from the start of picture i.
  Result<std::string> picture_head(std::size_t i, std::size_t n) const;

 private:
  explicit ThemeFileReader(int fd) : fd_(fd) {}
  Status read_at(std::uint64_t offset, char* into, std::size_t n) const;

  int fd_ = -1;
  Header header_;
  std::vector<PictureRange> pictures_;
};

}  // namespace vl::themes
