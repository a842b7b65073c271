// The installed-Bible registry: the start-up clean-up and scan, the lookups every
// reading command starts with, and the changes that installs and removals make.
//
// The registry's two halves (bible_handles and bible_list of Dbs) each sit
// behind a reader-writer lock. Changes take one write lock at a time, never
// both together, and never while holding a connection mutex; readers that got a
// handle keep using it after the version is replaced or removed.
#pragma once
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "lib/bible_state.h"
#include "lib/dbs.h"

namespace vl::bible {

// Deletes the files of the folder whose extension is "part" (interrupted
// downloads) and those whose extension is "old" (replaced versions left
// behind) beside their installed file; an "old" one without it is renamed back.
// Never fails.
void remove_old_bible_files(const std::filesystem::path& folder);

struct ScannedBibles {
  BibleHandles handles;
  std::vector<BibleVersion> list;  // sorted by name
};

// Every "*.sqlite" file that reads as a Bible, the data folder's (built in)
// first; the first file of an id wins. Unreadable files are left out silently.
ScannedBibles scan_installed_bibles(const std::filesystem::path& data_dir, const std::filesystem::path& bibles_dir);

// Sorts by name, byte for byte and stably.
void sort_bible_list(std::vector<BibleVersion>& list);

// A new reference to the version's handle, or "unknown translation: {id}".
Result<BibleHandle> open_bible(Dbs& dbs, std::string_view id);

// True when the list holds the id with language code "ml". Called while the
// caller holds connection mutexes: it takes only the list's read lock.
bool is_malayalam_bible(Dbs& dbs, std::string_view id);

// A copy of the list, in name order.
Result<std::vector<BibleVersion>> bible_versions(Dbs& dbs);

// Puts a version into both halves, replacing any entry of the same id, and
// keeps the list sorted.
Status register_bible(Dbs& dbs, InstalledBible bible);

// Takes the id out of both halves; its connection closes when the last
// command holding its handle finishes. An id that is not there is no error.
Status unregister_bible(Dbs& dbs, std::string_view id);

// "{search_dir}/{id}.fts".
std::filesystem::path search_index_path(const Dbs& dbs, std::string_view id);

// Deletes the version's search index under the index lock, so no build of it
// that is running can put it back afterwards. A missing index is no error.
Status remove_search_index(Dbs& dbs, std::string_view id);

}  // namespace vl::bible
