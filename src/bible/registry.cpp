/*
 * Finds the Bible files on disk and looks after the list of versions and the map of their handles.
 * List and map have separate locks and are tied by the version id; register_bible and
 * unregister_bible change the handles first, then the list, holding one lock at a time. Readers
 * copy out what they need and let the lock go. Leftover files and search indexes are cleared here
 * too.
 */
#include "bible/registry.h"

#include <algorithm>
#include <system_error>

#include "bible/bible_file.h"
#include "core/text.h"

namespace fs = std::filesystem;

namespace vl::bible {
namespace {

// The text after the last "." of the file name, compared exactly.
bool has_extension(const fs::path& p, std::string_view ext) {
  // "a.sqlite.part" has the extension "part", so a scan for "sqlite" passes it by.
  std::string name = p.filename().string();
  auto dot = name.rfind('.');
  return dot != std::string::npos && std::string_view(name).substr(dot + 1) == ext;
}

void scan_folder(const fs::path& folder, bool removable, ScannedBibles& out) {
  std::error_code ec;
  // With an error code a missing folder ends the loop at once and throws nothing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (!has_extension(path, "sqlite")) continue;
    auto bible = read_bible_file(path, removable);
    // An unreadable file is skipped, and of two files with one id the first found stays.
    if (!bible || out.handles.contains(bible->version.id)) continue;
    out.handles.emplace(bible->version.id, std::move(bible->handle));
    out.list.push_back(std::move(bible->version));
  }
}

void drop_id(std::vector<BibleVersion>& list, std::string_view id) {
  std::erase_if(list, [&](const BibleVersion& v) { return v.id == id; });
}

}  // namespace

// Has to run before the scan, or a file moved back here is not listed, and while nothing is
// writing a ".part" file, since all of those are removed.
void remove_old_bible_files(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    // Kept apart from ec, because an error there would end the loop over the other files.
    std::error_code ignored;
    if (has_extension(path, "part")) {
      fs::remove(path, ignored);
    } else if (has_extension(path, "old")) {
      // A replacement that stopped after moving the old file aside: it is the only copy.
      fs::path installed = fs::path(path).replace_extension();
      // "a.sqlite.old" is deleted when "a.sqlite" lies beside it and otherwise takes that name
      // back.
      if (fs::exists(installed, ignored))
        fs::remove(path, ignored);
      else
        fs::rename(path, installed, ignored);
    }
  }
}

ScannedBibles scan_installed_bibles(const fs::path& data_dir, const fs::path& bibles_dir) {
  ScannedBibles out;
  // This folder goes first, so its versions win over those in bibles_dir with the same id.
  scan_folder(data_dir, false, out);
  scan_folder(bibles_dir, true, out);
  sort_bible_list(out.list);
  return out;
}

// Versions with equal names keep the order they had in the list.
void sort_bible_list(std::vector<BibleVersion>& list) {
  // std::string compares as unsigned bytes: a shorter prefix sorts first.
  std::stable_sort(list.begin(), list.end(),
                   [](const BibleVersion& a, const BibleVersion& b) { return a.name < b.name; });
}

Result<BibleHandle> open_bible(Dbs& dbs, std::string_view id) {
  auto handles = VL_TRY(dbs.bible_handles.read());
  auto it = handles->find(std::string(id));
  if (it == handles->end()) return fail("unknown translation: " + text::excerpt(id));
  // The caller gets its own copy of the handle, which it can use after the map's lock is gone.
  return it->second;
}

bool is_malayalam_bible(Dbs& dbs, std::string_view id) {
  auto list = dbs.bible_list.read();
  // A list that cannot be read answers false, so callers fall back to the version's own book
  // names.
  if (!list) return false;
  return std::ranges::any_of(**list, [&](const BibleVersion& v) { return v.id == id && v.lang == "ml"; });
}

Result<std::vector<BibleVersion>> bible_versions(Dbs& dbs) {
  auto list = VL_TRY(dbs.bible_list.read());
  return *list;
}

Status register_bible(Dbs& dbs, InstalledBible bible) {
  BibleHandle replaced;  // released after the lock, like a removed one
  {
    auto handles = VL_TRY(dbs.bible_handles.write());
    // A new id gets an empty slot here, so a first install and a replacement take the same path.
    BibleHandle& slot = (*handles)[bible.version.id];
    replaced = std::exchange(slot, std::move(bible.handle));
  }
  auto list = VL_TRY(dbs.bible_list.write());
  // Dropping the id first keeps a replaced version from being listed twice.
  drop_id(*list, bible.version.id);
  list->push_back(std::move(bible.version));
  sort_bible_list(*list);
  return {};
}

Status unregister_bible(Dbs& dbs, std::string_view id) {
  BibleHandle dropped;  // released after the lock, so a last close never runs under it
  {
    auto handles = VL_TRY(dbs.bible_handles.write());
    // An id that is not installed changes nothing and still succeeds.
    if (auto it = handles->find(std::string(id)); it != handles->end()) {
      dropped = std::move(it->second);
      handles->erase(it);
    }
  }
  auto list = VL_TRY(dbs.bible_list.write());
  drop_id(*list, id);
  return {};
}

fs::path search_index_path(const Dbs& dbs, std::string_view id) {
  return dbs.search_dir / (std::string(id) + ".fts");
}

Status remove_search_index(Dbs& dbs, std::string_view id) {
  auto index = VL_TRY(dbs.index_lock.lock());
  std::error_code ec;
  // A missing index is no error, and a failed removal is ignored: only the lock can make this call
  // fail.
  fs::remove(search_index_path(dbs, id), ec);
  return {};
}

}  // namespace vl::bible
