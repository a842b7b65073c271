// Crash reports: an uncaught exception or a fatal signal leaves a "PANIC" line.
#pragma once
#include <string_view>

namespace vl {

// Installs the terminate handler and the fatal-signal handlers (once).
void install_panic_hook();

// Installs the fatal-signal handlers again, over those that a library put in
// their place since (once the hook is installed; nothing before).
void reinstall_fatal_signal_handlers();

// Logs "PANIC" with the message and a backtrace, writes it to stderr, ends the process.
[[noreturn]] void panic(std::string_view message);

// The two halves of panic, for a caller that tells the operator in between.
void report_panic(std::string_view message);
[[noreturn]] void exit_after_panic();

}  // namespace vl
