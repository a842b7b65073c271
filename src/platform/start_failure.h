// A start that cannot go on: the operator sees why before the program ends.
#pragma once
#include <string_view>

namespace vl {

// Writes the PANIC line (log and standard error), shows the message in a
// plain message dialog until the operator closes it, then ends the process.
// Needs GTK started on a display.
[[noreturn]] void stop_start(std::string_view message);

// A start that must not go on although nothing failed (the program is running
// already): the message on standard error and in an information dialog, then
// a normal end.
[[noreturn]] void end_start(std::string_view message);

}  // namespace vl
