// The control window's menu bar: File with "New Event" (Ctrl+Shift+N), "New Song"
// (Ctrl+N), a separator, then the host's own "Quit".
#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace vl {

struct FileMenu {
  GtkWidget* bar = nullptr;
  // The File menu's shortcuts; every window of the program gets it.
  GtkAccelGroup* accel_group = nullptr;
  // Called with the chosen item's id ("new-event", "new-song", "quit").
  std::function<void(std::string_view id)> on_activate;
};

std::unique_ptr<FileMenu> build_file_menu();

// The page event of a menu item: "menu:new-song", "menu:new-event"; nullopt for the rest.
std::optional<std::string_view> menu_event_for(std::string_view item_id);

}  // namespace vl
