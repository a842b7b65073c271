// Crash reports: an uncaught exception or a fatal signal leaves a "PANIC" line.
#pragma once
#include <string_view>

namespace vl {

// Installs the terminate handler and the fatal-signal handlers (once).
void install_panic_hook();

// Logs "PANIC" with the message and a backtrace, writes it to stderr, ends the process.
[[noreturn]] void panic(std::string_view message);

}  // namespace vl
