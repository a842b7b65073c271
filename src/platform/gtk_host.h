// The desktop host that commands see: events to pages and the file manager.
#pragma once
#include "lib/host.h"

namespace vl {

class WindowRegistry;

class GtkHost : public Host {
 public:
  explicit GtkHost(WindowRegistry& windows) : windows_(windows) {}
  void emit(std::string_view event, const Json& payload) override;
  void emit_to(std::string_view label, std::string_view event, const Json& payload) override;
  Status open_folder(const std::filesystem::path& folder) override;
  Status open_uri(std::string_view uri) override;
  bool chosen_in_save_dialog(const std::filesystem::path& path) const override;

 private:
  WindowRegistry& windows_;
};

}  // namespace vl
