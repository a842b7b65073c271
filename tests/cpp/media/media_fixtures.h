// Media files made in the tests: the first bytes of each supported format,
// files of any size (sparse past their first bytes), and a store for imports.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/sqlite.h"
#include "events/events_migration.h"
#include "support/fault_file_system.h"

namespace vl::testing {

using namespace std::string_literals;

inline const std::string kPngHead = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR"s;
inline const std::string kJpegHead = "\xFF\xD8\xFF\xE0\0\x10JFIF\0"s;
inline const std::string kMp3Head = "ID3\x04\0\0\0\0\0\0"s;
inline const std::string kWebmHead = "\x1A\x45\xDF\xA3\x9F\x42\x86\x81"s;

// A box header of an ISO media file with that brand.
inline std::string ftyp_head(std::string_view brand) { return "\0\0\0\x18"s + "ftyp" + std::string(brand) + "\0\0\0\0"s; }

// The head followed by filler bytes that tell one fixture from another.
inline void write_media(const std::filesystem::path& p, const std::string& head, std::size_t filler = 64) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << head;
  for (std::size_t i = 0; i < filler; ++i) out.put(static_cast<char>('a' + (i + p.filename().string().size()) % 26));
}

// The head, then a hole up to exactly `size` bytes.
inline void write_sparse_media(const std::filesystem::path& p, const std::string& head, std::uint64_t size) {
  write_media(p, head, 0);
  std::filesystem::resize_file(p, size);
}

// The first n bytes of a file, without reading a large one whole.
inline std::string read_head(const std::filesystem::path& p, std::size_t n) {
  std::string out(n, '\0');
  std::ifstream in(p, std::ios::binary);
  in.read(out.data(), static_cast<std::streamsize>(n));
  out.resize(static_cast<std::size_t>(in.gcount()));
  return out;
}

// Bytes that the file's blocks take on disk.
inline std::uint64_t allocated_bytes(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_blocks) * 512 : 0;
}

// The names in a folder, sorted ("" entries for none).
inline std::vector<std::string> folder_names(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    out.push_back(it->path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A migrated events store in a file.
inline sqlite::Connection open_events_store(const std::filesystem::path& file) {
  auto db = sqlite::Connection::open(file).value();
  if (auto m = events::migrate_events_db(db); !m) throw std::runtime_error(m.error().message);
  return db;
}

// The fault file system with a hook that runs once, just before the next
// temporary file of a write or an import is created: after the checks of an
// import, before its copy.
class HookedFileSystem : public FaultFileSystem {
 public:
  std::function<void()> before_create;
  Result<int> create_exclusive(const std::filesystem::path& path) override {
    if (auto hook = std::exchange(before_create, nullptr)) hook();
    return FaultFileSystem::create_exclusive(path);
  }
};

}  // namespace vl::testing
