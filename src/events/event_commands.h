// The commands of events and their run sheets: events and templates, items,
// backgrounds and transitions, the item list and the text export.
#pragma once
#include "events/item_list.h"
#include "lib/command.h"

namespace vl::events {

// `books` reads the book names of a Bible version for the run sheet's titles.
void register_event_commands(CommandRegistry& registry, BookListReader books);

// Each group adds its own commands.
void add_event_row_commands(CommandRegistry& registry);
void add_item_commands(CommandRegistry& registry);
void add_background_commands(CommandRegistry& registry);
void add_item_list_commands(CommandRegistry& registry, BookListReader books);
void add_export_commands(CommandRegistry& registry, BookListReader books);

// Trimmed and composed; "Give the event a name." when nothing is left.
Result<std::string> clean_event_name(std::string_view name);

}  // namespace vl::events
