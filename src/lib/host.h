// What commands need of the desktop host. The GTK layer implements it; tests use
// a recording stand-in.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace vl {

class Host {
 public:
  virtual ~Host() = default;
  // Both may be called from any thread; delivery happens on the main thread.
  virtual void emit(std::string_view event, const Json& payload) = 0;
  virtual void emit_to(std::string_view label, std::string_view event, const Json& payload) = 0;
  // Shows a folder in the desktop's file manager.
  virtual Status open_folder(const std::filesystem::path& folder) = 0;
  // Opens a link with the desktop's default handler (never through a shell).
  virtual Status open_uri(std::string_view uri) = 0;
  // Whether the save dialog returned this path during this run.
  virtual bool chosen_in_save_dialog(const std::filesystem::path&) const { return false; }
};

}  // namespace vl
