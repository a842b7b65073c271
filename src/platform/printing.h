// Printing a window's page through WebKitGTK: the system print dialog, or for
// the end-to-end test program straight into a PDF file (program_print.h).
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "core/result.h"

namespace vl {

// Answers once, on the main thread: true when the pages were printed, false
// when the operator cancelled the dialog, or the printing system's error.
// With `to_pdf` set no dialog is shown and the pages go to that file.
void print_page(WebKitWebView* view, GtkWindow* parent, std::optional<std::filesystem::path> to_pdf,
                std::function<void(Result<bool>)> done);

}  // namespace vl
