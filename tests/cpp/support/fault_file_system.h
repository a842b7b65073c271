// The real file system with faults on request: any call can be made to fail, and
// crash() throws away what a power cut would (file data written since its last
// sync; names created, renamed or replaced since their folder's last sync).
//
//   FaultFileSystem files;
//   files.fail_at(3);                    // the third call fails
//   files.fail_next(FaultFileSystem::Op::SyncFolder);
//   ... write through `files` ...
//   files.crash();                       // then look at what is left on disk
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lib/file_system.h"

namespace vl::testing {

class FaultFileSystem : public FileSystem {
 public:
  enum class Op { CreateExclusive, Write, Sync, Close, Rename, SyncFolder, Remove, CopyData };
  static constexpr const char* kInjected = "Input/output error (os error 5)";

  // The n-th call from now (1 is the next one) fails, whatever it is.
  void fail_at(int n) { fail_at_ = calls_ + n; }
  // The next call of that kind fails.
  void fail_next(Op op) { fail_op_ = op; }
  // Every call so far, in order.
  const std::vector<Op>& ops() const { return ops_; }

  Result<int> create_exclusive(const std::filesystem::path& path) override {
    if (injected(Op::CreateExclusive)) return fail(kInjected);
    auto fd = VL_TRY(real().create_exclusive(path));
    open_[fd] = path;
    synced_size_[path] = 0;
    pending_[folder(path)].push_back(Change{Change::Created, path, {}, std::nullopt});
    return fd;
  }
  Status write(int fd, std::string_view bytes) override {
    if (injected(Op::Write)) {
      // A failed write may still have put part of its bytes down.
      (void)real().write(fd, bytes.substr(0, bytes.size() / 2));
      return fail(kInjected);
    }
    return real().write(fd, bytes);
  }
  Status sync(int fd) override {
    if (injected(Op::Sync)) return fail(kInjected);
    VL_CHECK(real().sync(fd));
    if (auto it = open_.find(fd); it != open_.end()) synced_size_[it->second] = size_of(it->second);
    return ok();
  }
  Status close(int fd) override {
    open_.erase(fd);
    // The descriptor is gone even when close reports a failure.
    if (injected(Op::Close)) {
      (void)real().close(fd);
      return fail(kInjected);
    }
    return real().close(fd);
  }
  Status rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (injected(Op::Rename)) return fail(kInjected);
    std::optional<std::string> replaced;
    if (std::filesystem::is_regular_file(to)) replaced = read(to);
    VL_CHECK(real().rename(from, to));
    if (auto it = synced_size_.find(from); it != synced_size_.end()) {
      synced_size_[to] = it->second;
      synced_size_.erase(it);
    }
    for (auto& [fd, path] : open_)
      if (path == from) path = to;
    pending_[folder(to)].push_back(Change{Change::Renamed, to, from, std::move(replaced)});
    return ok();
  }
  Status sync_folder(const std::filesystem::path& dir) override {
    if (injected(Op::SyncFolder)) return fail(kInjected);
    VL_CHECK(real().sync_folder(dir));
    pending_.erase(std::filesystem::weakly_canonical(dir));
    return ok();
  }
  Status remove(const std::filesystem::path& path) override {
    if (injected(Op::Remove)) return fail(kInjected);
    return real().remove(path);
  }
  Result<std::uint64_t> copy_data(int from, int to, std::uint64_t limit) override {
    if (injected(Op::CopyData)) return fail(kInjected);
    return real().copy_data(from, to, limit);
  }

  // A power cut: unsynced file data is cut off and unsynced names are undone,
  // newest first. Open descriptors are closed.
  void crash() {
    for (const auto& [fd, path] : open_) ::close(fd);
    open_.clear();
    for (const auto& [path, size] : synced_size_) {
      std::error_code ec;
      if (std::filesystem::exists(path, ec)) std::filesystem::resize_file(path, size, ec);
    }
    for (auto& [dir, changes] : pending_) {
      for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        std::error_code ec;
        if (it->kind == Change::Created) {
          std::filesystem::remove(it->path, ec);
        } else {
          std::filesystem::rename(it->path, it->from, ec);
          if (it->replaced) std::ofstream(it->path, std::ios::binary | std::ios::trunc) << *it->replaced;
        }
      }
    }
    pending_.clear();
    synced_size_.clear();
  }

 private:
  struct Change {
    enum Kind { Created, Renamed } kind;
    std::filesystem::path path;  // the name created, or the rename's target
    std::filesystem::path from;
    std::optional<std::string> replaced;  // what the rename's target held before
  };

  static FileSystem& real() { return real_file_system(); }
  static std::filesystem::path folder(const std::filesystem::path& p) {
    return std::filesystem::weakly_canonical(p.has_parent_path() ? p.parent_path() : ".");
  }
  static std::uintmax_t size_of(const std::filesystem::path& p) {
    std::error_code ec;
    auto n = std::filesystem::file_size(p, ec);
    return ec ? 0 : n;
  }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool injected(Op op) {
    ops_.push_back(op);
    ++calls_;
    if (calls_ == fail_at_ || fail_op_ == op) {
      fail_op_.reset();
      return true;
    }
    return false;
  }

  int calls_ = 0;
  int fail_at_ = -1;
  std::optional<Op> fail_op_;
  std::vector<Op> ops_;
  std::map<int, std::filesystem::path> open_;
  std::map<std::filesystem::path, std::uintmax_t> synced_size_;
  std::map<std::filesystem::path, std::vector<Change>> pending_;
};

}  // namespace vl::testing
