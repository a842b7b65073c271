#include "platform/file_menu.h"

#include <string>

namespace vl {
namespace {

struct Item {
  const char* id;
  const char* text;
  guint key;
  GdkModifierType mods;
};

void on_item(GtkMenuItem* item, gpointer data) {
  auto* menu = static_cast<FileMenu*>(data);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "vl-item-id"));
  if (id && menu->on_activate) menu->on_activate(id);
}

struct Shortcut {
  FileMenu* menu;
  const char* id;
};

gboolean on_shortcut(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer data) {
  auto* s = static_cast<Shortcut*>(data);
  if (s->menu->on_activate) s->menu->on_activate(s->id);
  return TRUE;
}

// The shortcut belongs to the group, not to the menu item: a menu item's
// accelerator works only while its menu bar is on screen, and the group is
// added to every window of the program.
GtkWidget* make_item(FileMenu* menu, const Item& it) {
  GtkWidget* w = gtk_menu_item_new_with_label(it.text);
  g_object_set_data(G_OBJECT(w), "vl-item-id", const_cast<char*>(it.id));
  if (it.key) {
    GClosure* closure = g_cclosure_new(G_CALLBACK(on_shortcut), new Shortcut{menu, it.id},
                                       [](gpointer d, GClosure*) { delete static_cast<Shortcut*>(d); });
    gtk_accel_group_connect(menu->accel_group, it.key, it.mods, GTK_ACCEL_VISIBLE, closure);
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(w))), it.key, it.mods);
  }
  g_signal_connect(w, "activate", G_CALLBACK(on_item), menu);
  return w;
}

}  // namespace

std::unique_ptr<FileMenu> build_file_menu() {
  auto menu = std::make_unique<FileMenu>();
  menu->accel_group = gtk_accel_group_new();
  menu->bar = gtk_menu_bar_new();
  g_object_ref_sink(menu->bar);  // kept until the control window packs it

  GtkWidget* file = gtk_menu_new();
  const auto ctrl = GDK_CONTROL_MASK;
  const auto ctrl_shift = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  gtk_menu_shell_append(GTK_MENU_SHELL(file), make_item(menu.get(), {"new-event", "New Event", GDK_KEY_n, ctrl_shift}));
  gtk_menu_shell_append(GTK_MENU_SHELL(file), make_item(menu.get(), {"new-song", "New Song", GDK_KEY_n, ctrl}));
  gtk_menu_shell_append(GTK_MENU_SHELL(file), gtk_separator_menu_item_new());
  // No accelerator: a stray key must not end a running service.
  gtk_menu_shell_append(GTK_MENU_SHELL(file), make_item(menu.get(), {"quit", "Quit", 0, GdkModifierType(0)}));

  GtkWidget* file_item = gtk_menu_item_new_with_label("File");
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(file_item), file);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu->bar), file_item);
  return menu;
}

std::optional<std::string_view> menu_event_for(std::string_view item_id) {
  if (item_id == "new-song") return "menu:new-song";
  if (item_id == "new-event") return "menu:new-event";
  return std::nullopt;
}

}  // namespace vl
