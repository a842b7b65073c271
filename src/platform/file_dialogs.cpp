/*
 * Shows modal dialogs without blocking: each function builds its dialog, puts the caller's
 * callback on the heap, connects a "response" handler and returns while the dialog is still open.
 * The handler runs later from the main loop, turns the response into an answer, frees the dialog
 * and the heap state, and calls the callback last. Callers therefore have to continue their work
 * in `done`, not after the call.
 */
#include "platform/file_dialogs.h"

#include <filesystem>

namespace vl {
namespace {

// Lives from run_file_dialog to on_response, which deletes it. It holds the reference to the
// native dialog that creating it returned, so the dialog stays alive while it is shown.
struct DialogRun {
  GtkFileChooserNative* dialog;
  bool multiple;
  std::function<void(Json)> done;
};

void on_response(GtkNativeDialog* native, gint response, gpointer data) {
  auto* run = static_cast<DialogRun*>(data);
  Json answer = nullptr;
  // Cancelling or closing the dialog gives another response, and the answer stays null.
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
    Json list = Json::array();
    for (GSList* f = files; f; f = f->next) list.push_back(static_cast<const char*>(f->data));
    g_slist_free_full(files, g_free);
    // The shape follows the option, not the number of files: one file picked with `multiple` gives
    // ["/data/a.txt"], without it "/data/a.txt".
    if (run->multiple) {
      answer = list;
    } else if (!list.empty()) {
      answer = list[0];
    }
  }
  // Moved out first because `run` is deleted before the call; the callback then finds this dialog
  // already released and may open another.
  auto done = std::move(run->done);
  g_object_unref(run->dialog);
  delete run;
  done(std::move(answer));
}

void on_replace_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* done = static_cast<std::function<void(bool)>*>(data);
  auto answer = std::move(*done);
  delete done;
  gtk_widget_destroy(GTK_WIDGET(dialog));
  // Closing the dialog by its window frame arrives as a different response and so counts as false.
  answer(response == GTK_RESPONSE_ACCEPT);
}

}  // namespace

void ask_replace_file(GtkWindow* parent, const std::filesystem::path& path, std::function<void(bool)> done) {
  std::string name = path.filename().string();
  // Only the folder's last name is shown: "/data/songs/a.txt" gives "songs". For "/a.txt" the
  // parent is the root, whose filename is empty, so the text below falls back to "/".
  std::string folder = path.parent_path().filename().string();
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                             "A file named \u201c%s\u201d already exists. Do you want to replace it?",
                                             name.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                           "The file already exists in \u201c%s\u201d. Replacing it will overwrite "
                                           "its contents.",
                                           folder.empty() ? "/" : folder.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_Replace", GTK_RESPONSE_ACCEPT, nullptr);
  // Enter pressed without thinking keeps the existing file.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  gtk_window_set_title(GTK_WINDOW(dialog), "Replace file");
  g_signal_connect(dialog, "response", G_CALLBACK(on_replace_response), new std::function<void(bool)>(std::move(done)));
  gtk_widget_show(dialog);
}

void run_file_dialog(GtkWindow* parent, const DialogOptions& o, bool save, std::function<void(Json)> done) {
  // `save` wins over `directory`, which counts only when opening.
  GtkFileChooserAction action = save          ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                              : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = !o.title.empty() ? o.title.c_str() : save ? "Save" : "Open";
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(title, parent, action, save ? "_Save" : "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  if (!save) gtk_file_chooser_set_select_multiple(chooser, o.multiple);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);

  // An existing folder is opened as it is. Otherwise, with "/data/songs/new.txt", saving starts in
  // /data/songs if that exists and proposes the name "new.txt", while opening only starts in
  // /data/songs. The error code keeps a path that can't be examined from throwing; it counts as no
  // folder.
  if (o.default_path && !o.default_path->empty()) {
    std::filesystem::path p(*o.default_path);
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
      gtk_file_chooser_set_current_folder(chooser, p.c_str());
    } else if (save) {
      if (p.has_parent_path() && std::filesystem::is_directory(p.parent_path(), ec))
        gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
      gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
    } else if (p.has_parent_path()) {
      gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
    }
  }

  for (const auto& f : o.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, filter_pattern(ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }

  // `multiple` is dropped when saving, so a save answers with a single path, never a list.
  auto* run = new DialogRun{dialog, o.multiple && !save, std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), run);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace vl
