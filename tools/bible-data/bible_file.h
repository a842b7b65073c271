// A Bible version as the program reads it: one SQLite file with the tables
// meta, books and verses.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace vl::bible_data {

struct BibleMeta {
  std::string title;
  std::optional<std::string> abbreviation;
  std::string language;  // the language's English name, not a code
  std::optional<std::int64_t> revision;
};

struct BibleBook {
  std::string usfm;
  std::string short_name;
  std::optional<std::string> long_name;
  std::int64_t chapters = 0;
};

struct BibleVerse {
  std::size_t book = 0;  // index into BibleText::books
  std::int64_t chapter = 0;
  std::int64_t verse = 0;
  std::string text;
};

// Books and verses in canonical order.
struct BibleText {
  BibleMeta meta;
  std::vector<BibleBook> books;
  std::vector<BibleVerse> verses;
};

// Writes the file at path, replacing what was there; verse ids are
// "{usfm}.{chapter}.{verse}" and the canonical order is the order of the lists.
Status write_bible_file(const std::filesystem::path& path, const BibleText& bible);

}  // namespace vl::bible_data
