/*
 * Runs one print job from request to answer. A heap-allocated run record carries the callback
 * through the idle call and the print operation's signals. The job ends in `finish`, reached from
 * the "finished" signal or from a cancelled dialog, which frees the record and then answers.
 */
#include "platform/printing.h"

#include <memory>
#include <string>

namespace vl {
namespace {

// Owned by the job itself: created in `print_page`, deleted in `finish`, and not to be touched
// after that.
struct PrintRun {
  WebKitPrintOperation* operation;
  GtkWindow* parent;
  std::optional<std::filesystem::path> to_pdf;
  std::function<void(Result<bool>)> done;
  std::optional<std::string> error;  // from "failed", which comes before "finished"
};

// The callback is moved out first because the record is deleted before it is called. The handlers
// go before the reference is dropped, so that no later signal reaches a deleted record.
void finish(PrintRun* run, Result<bool> result) {
  auto done = std::move(run->done);
  g_signal_handlers_disconnect_by_data(run->operation, run);
  g_object_unref(run->operation);
  delete run;
  done(std::move(result));
}

void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  auto* run = static_cast<PrintRun*>(data);
  // Only noted here; `on_finished` gives the answer, so that the job does not answer twice.
  run->error = error && error->message ? error->message : "Printing failed";
}

void on_finished(WebKitPrintOperation*, gpointer data) {
  auto* run = static_cast<PrintRun*>(data);
  if (run->error) {
    finish(run, fail(*run->error));
  } else {
    finish(run, true);
  }
}

void print_to_pdf(WebKitPrintOperation* operation, const std::filesystem::path& file) {
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  if (uri) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  webkit_print_operation_set_print_settings(operation, settings);
  g_object_unref(settings);
  webkit_print_operation_print(operation);
}

// The dialog runs its own loop until it closes: started from an idle call, not
// from inside the bridge's message handler.
gboolean start(gpointer data) {
  // After a dialog that was not cancelled the record may already be gone, so nothing below reads
  // it again.
  auto* run = static_cast<PrintRun*>(data);
  if (run->to_pdf) {
    print_to_pdf(run->operation, *run->to_pdf);
  } else if (webkit_print_operation_run_dialog(run->operation, run->parent) ==
             WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
    finish(run, false);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

void print_page(WebKitWebView* view, GtkWindow* parent, std::optional<std::filesystem::path> to_pdf,
                std::function<void(Result<bool>)> done) {
  auto* run = new PrintRun{webkit_print_operation_new(view), parent, std::move(to_pdf), std::move(done), std::nullopt};
  g_signal_connect(run->operation, "failed", G_CALLBACK(on_failed), run);
  g_signal_connect(run->operation, "finished", G_CALLBACK(on_finished), run);
  g_idle_add(start, run);
}

}  // namespace vl
