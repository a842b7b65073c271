// A Host that records what commands ask of the desktop.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "lib/host.h"
#include "lib/save_dialog_paths.h"

namespace vl::testing {

class RecordingHost : public Host {
 public:
  struct Event {
    std::string label;  // empty: to every window
    std::string name;
    Json payload;
  };
  void emit(std::string_view event, const Json& payload) override {
    std::lock_guard lock(mutex_);
    events.push_back({"", std::string(event), payload});
  }
  void emit_to(std::string_view label, std::string_view event, const Json& payload) override {
    std::lock_guard lock(mutex_);
    events.push_back({std::string(label), std::string(event), payload});
  }
  Status open_folder(const std::filesystem::path& folder) override {
    std::lock_guard lock(mutex_);
    opened.push_back(folder);
    return {};
  }
  Status open_uri(std::string_view uri) override {
    std::lock_guard lock(mutex_);
    if (!refuse_uri.empty()) return fail(refuse_uri);
    opened_uris.emplace_back(uri);
    return {};
  }
  bool chosen_in_save_dialog(const std::filesystem::path& path) const override { return save_paths.contains(path); }
  SaveDialogPaths save_paths;  // what the save dialog "returned"
  std::vector<Event> events;
  std::vector<std::filesystem::path> opened;
  std::vector<std::string> opened_uris;
  std::string refuse_uri;  // when set, open_uri fails with this text

 private:
  std::mutex mutex_;
};

}  // namespace vl::testing
