// The theme commands: list_themes, create_theme, update_theme, delete_theme,
// reset_themes, set_event_theme, set_item_theme; the theme file's
// export_theme and import_theme; list_system_fonts.
#pragma once
#include "lib/command.h"

namespace vl::themes {

void register_theme_commands(CommandRegistry& registry);

}  // namespace vl::themes
