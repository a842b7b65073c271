/*
 * Ends a start with a dialog: failures are reported as a panic first, other stops go to standard
 * error and exit with 0.
 */
#include "platform/start_failure.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/panic.h"

namespace vl {

namespace {

void show_message(GtkMessageType type, const char* title, std::string_view message) {
  // Copied because GTK needs a terminating zero, which a string_view need not have.
  std::string text(message);
  // Passed through "%s" so that a percent sign in the text is not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_CLOSE, "%s", title);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace

[[noreturn]] void stop_start(std::string_view message) {
  report_panic(message);
  show_message(GTK_MESSAGE_ERROR, "VesperLumen cannot start", message);
  exit_after_panic();
}

[[noreturn]] void end_start(std::string_view message) {
  std::fprintf(stderr, "vesperlumen: %.*s\n", static_cast<int>(message.size()), message.data());
  show_message(GTK_MESSAGE_INFO, "VesperLumen", message);
  std::exit(0);
}

}  // namespace vl
