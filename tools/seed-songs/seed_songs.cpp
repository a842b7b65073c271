// Builds the seed song library from the demo song files:
//   seed_songs SONGS_DIR OUTPUT_DB
// The songs are cleaned as the song editor's input is, stored in the oldest table
// form and brought to the current schema by the program's own migration.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/sqlite.h"
#include "core/text.h"
#include "lyrics/song_db.h"
#include "lyrics/song_input.h"

namespace fs = std::filesystem;
using vl::Result;
using vl::Status;
using vl::fail;

namespace {

// A file that cannot be opened gives an empty string rather than an error; read_song_file then
// rejects it for its missing '---' line.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Header lines may come in any order and a repeated field keeps its last value, but a blank or
// unknown header line fails the whole file.
Result<vl::lyrics::SongInput> read_song_file(const fs::path& p) {
  std::string text = vl::text::crlf_to_lf(read_file(p));
  // Only the first '---' line splits the file, so later ones stay in the lyrics. The match needs
  // bare newlines, hence the CRLF conversion before it.
  std::size_t sep = text.find("\n---\n");
  if (sep == std::string::npos) return fail(p.string() + ": no line '---' between header and lyrics");
  vl::lyrics::SongInput song;
  std::istringstream header(text.substr(0, sep));
  for (std::string line; std::getline(header, line);) {
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) return fail(p.string() + ": header line without ':': " + line);
    // The split is at the first colon, so "title:Psalm 23: Rest" gives the value "Psalm 23: Rest".
    std::string name = line.substr(0, colon), value = line.substr(colon + 1);
    if (name == "title") song.title = value;
    else if (name == "lang") song.lang = value;
    else if (name == "author") song.author = value;
    else if (name == "key") song.key = value;
    else return fail(p.string() + ": unknown header field " + name);
  }
  // 5 is the length of "\n---\n": in "title:A\n---\nLa" the separator is at 7 and the body starts
  // at 12.
  song.body = text.substr(sep + 5);
  return song;
}

// The songs table as the oldest libraries have it; the migration does the rest.
constexpr const char* kBareSchema =
    "CREATE TABLE songs (id INTEGER PRIMARY KEY, title TEXT NOT NULL, lang TEXT NOT NULL, body TEXT NOT NULL, "
    "author TEXT, video_url TEXT, notes TEXT, key TEXT, updated_at TEXT);"
    "CREATE TABLE book_numbers (song_id INTEGER NOT NULL, book TEXT NOT NULL, number TEXT NOT NULL);";

Status build(const fs::path& songs_dir, const fs::path& part) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(songs_dir))
    if (e.path().extension() == ".song") files.push_back(e.path());
  // Directory order is unspecified; sorting makes the row ids, handed out in insertion order,
  // repeatable from run to run.
  std::sort(files.begin(), files.end());
  if (files.empty()) return fail("no .song files in " + songs_dir.string());

  auto db = VL_TRY(vl::sqlite::Connection::open(part));
  // Plain CREATE TABLE fails on an existing table, so the caller must remove any leftover part
  // file first.
  VL_CHECK(db.exec(kBareSchema));
  auto insert = VL_TRY(db.prepare("INSERT INTO songs (title, lang, body, author, key) VALUES (?, ?, ?, ?, ?)"));
  for (const auto& f : files) {
    auto input = VL_TRY(read_song_file(f));
    auto song = vl::lyrics::song_from_input(input);
    if (!song) return fail(f.string() + ": " + song.error().message);
    insert.reset();
    insert.bind_all(song->title, song->lang, song->body, song->author, song->key);
    VL_CHECK(insert.run());
  }
  // Runs after the inserts so that the migration covers the songs' rows too.
  VL_CHECK(vl::lyrics::prepare_songs_db(db));
  VL_CHECK(db.exec("VACUUM"));
  return {};
}

// The flags let one function flush both a regular file and, with O_DIRECTORY, a directory.
Status fsync_path(const fs::path& p, int flags) {
  int fd = ::open(p.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return fail("cannot open " + p.string());
  int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) return fail("cannot flush " + p.string());
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SONGS_DIR OUTPUT_DB\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[2];
  fs::path part = out;
  // Appends to the name itself ("songs.db" becomes "songs.db.part"), which keeps both in one
  // directory, so the rename can replace the output in one step.
  part += ".part";
  std::error_code ec;
  fs::create_directories(out.parent_path(), ec);
  fs::remove(part, ec);
  Status st = build(argv[1], part);
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (st) st = fsync_path(part, O_RDONLY);
  if (st && ::rename(part.c_str(), out.c_str()) != 0) st = fail("cannot move " + part.string() + " into place");
  // The rename is a change to the directory, so it needs its own flush to survive a crash.
  if (st) st = fsync_path(out.parent_path(), O_RDONLY | O_DIRECTORY);
  if (!st) {
    fs::remove(part, ec);
    std::fprintf(stderr, "seed_songs: %s\n", st.error().message.c_str());
    return 1;
  }
  return 0;
}
