#include "platform/start_failure.h"

#include <gtk/gtk.h>

#include <string>

#include "lib/panic.h"

namespace vl {

[[noreturn]] void stop_start(std::string_view message) {
  report_panic(message);
  std::string text(message);
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                                             "VesperLumen cannot start");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "VesperLumen cannot start");
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  exit_after_panic();
}

}  // namespace vl
