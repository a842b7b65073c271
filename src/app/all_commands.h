// The one list of every subsystem's command registration.
#pragma once
#include "lib/command.h"
#include "lib/endpoints.h"
#include "windows/screen_backend.h"

namespace vl {

// What commands need of the desktop beyond Host; the GTK layer provides it and
// it lives as long as the program.
struct DesktopServices {
  windows::ScreenBackend& screens;
};

void register_all_commands(CommandRegistry& registry, DesktopServices desktop, const Endpoints& endpoints);

}  // namespace vl
