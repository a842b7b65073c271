// The installed-Bible registry as the shared state holds it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/cached_connection.h"
#include "core/guarded.h"

namespace vl {

// One installed version as the front end lists it.
struct BibleVersion {
  std::string id;    // the file stem
  std::string name;
  std::string abbr;
  std::string lang;  // two-letter code or ""
  std::int64_t revision = 0;
  bool removable = false;  // false for the versions that come with the program
};

// One open Bible file. The path lets the search index be built from a
// connection of its own, so readers of the version never wait for a build.
struct BibleFile {
  BibleFile(std::filesystem::path p, sqlite::Connection c) : path(std::move(p)), db(std::move(c)) {}
  std::filesystem::path path;
  Guarded<sqlite::CachedConnection> db;
};

// Shared: a command that holds a handle keeps the connection open even when the
// version is replaced or removed meanwhile; it closes with the last holder.
using BibleHandle = std::shared_ptr<BibleFile>;
using BibleHandles = std::unordered_map<std::string, BibleHandle>;

// A version read from its file, with its new handle.
struct InstalledBible {
  BibleVersion version;
  BibleHandle handle;
};

struct Unit {};

}  // namespace vl
