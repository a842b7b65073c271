// The control window "main": title, sizes, maximized start, the File menu.
#pragma once
#include "platform/file_menu.h"
#include "platform/window_registry.h"

namespace vl {

WindowOptions control_window_options(const FileMenu& menu);

}  // namespace vl
