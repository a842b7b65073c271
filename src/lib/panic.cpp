/*
 * Leaves a last message with a backtrace in the log and on standard error when the process dies.
 * Uncaught exceptions come in through on_terminate and explicit panics through panic; both use
 * report, which may allocate and goes through log_line. Fatal signals take a separate path with
 * fixed buffers and plain writes. install_panic_hook prepares that path in advance, so the log
 * folder has to be set before it runs.
 */
#include "lib/panic.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <string>

#include "lib/log.h"

namespace vl {
namespace {

constexpr int kPanicExit = 101;
std::terminate_handler g_previous_terminate = nullptr;
// Empty when no folder was set or the path does not fit; the signal path then writes to standard
// error only.
char g_log_path[4096];  // fixed at install time: the signal path cannot allocate
std::once_flag g_install_once;
std::atomic<bool> g_installed{false};

std::string backtrace_text() {
  void* frames[64];
  int n = ::backtrace(frames, 64);
  char** symbols = ::backtrace_symbols(frames, n);
  std::string out = "backtrace:";
  for (int i = 0; i < n; ++i) {
    out += "\n  ";
    out += symbols ? symbols[i] : "?";
  }
  // The strings lie in one block with the array, so one free releases them all.
  std::free(symbols);
  return out;
}

void report(std::string_view description) {
  std::string text = std::string(description) + "\n" + backtrace_text();
  log_line("PANIC", text);
  std::fprintf(stderr, "%s\n", text.c_str());
}

std::string describe_current_exception() {
  auto ex = std::current_exception();
  if (!ex) return "terminate called without an active exception";
  try {
    // Throwing it again is how the handlers below get at its type and text.
    std::rethrow_exception(ex);
  } catch (const std::exception& e) {
    int status = 0;
    const char* mangled = typeid(e).name();
    // Gives a malloc'd name, or null when it cannot demangle; the mangled name then stands in. The
    // text is copied into out before the free.
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = std::string("uncaught exception ") + (name ? name : mangled) + ": " + e.what();
    std::free(name);
    return out;
  } catch (...) {
    return "uncaught exception of unknown type";
  }
}

void on_terminate() {
  report(describe_current_exception());
  ::signal(SIGABRT, SIG_DFL);  // the abort that follows is already reported
  // The earlier handler normally ends the process; the abort below covers having none or one that
  // returns.
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

// Async-signal-safe pieces: only write(2), open(2) and arithmetic from here on.
void put(int fd, const char* s) { (void)!::write(fd, s, std::strlen(s)); }

// Writes v, which must not be negative, at p and moves p past it. Digits are gathered last first,
// padded, then reversed: 7 with width 2 is stored as '7', '0' and comes out as "07".
void put_num(char*& p, long v, int width) {
  char tmp[24];
  int n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 && n < 23);
  while (n < width) tmp[n++] = '0';
  while (n > 0) *p++ = tmp[--n];
}

// Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
void format_utc(char* out, time_t t) {
  if (t < 0) t = 0;
  long days = static_cast<long>(t / 86400), secs = static_cast<long>(t % 86400);
  // Years are counted from March, which puts the leap day last. For day 11016, z is 730484, era 4,
  // doe 146096, yoe 399, y 1999, doy 365 and mp 11, giving d 29 and m 2; the step for January and
  // February then makes it 2000-02-29.
  long z = days + 719468, era = z / 146097, doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long y = yoe + era * 400, doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  long d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  char* p = out;
  put_num(p, y, 4); *p++ = '-'; put_num(p, m, 2); *p++ = '-'; put_num(p, d, 2); *p++ = ' ';
  put_num(p, secs / 3600, 2); *p++ = ':'; put_num(p, secs / 60 % 60, 2); *p++ = ':'; put_num(p, secs % 60, 2);
  *p++ = 'Z'; *p = 0;
}

// Opens the log itself instead of calling log_line, whose mutex the interrupted thread may hold.
// Raising the signal again under its default action lets the process still die by it.
void on_fatal_signal(int sig) {
  int fd = g_log_path[0] ? ::open(g_log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  char stamp[40];
  format_utc(stamp, ::time(nullptr));
  const char* name = sig == SIGSEGV ? "SIGSEGV" : sig == SIGBUS ? "SIGBUS" : sig == SIGFPE ? "SIGFPE"
                   : sig == SIGILL ? "SIGILL" : sig == SIGABRT ? "SIGABRT" : "fatal signal";
  void* frames[64];
  int n = ::backtrace(frames, 64);
  for (int out : {fd, 2}) {
    if (out < 0) continue;
    put(out, stamp);
    put(out, " PANIC received ");
    put(out, name);
    put(out, "\nbacktrace:\n");
    ::backtrace_symbols_fd(frames, n, out);
  }
  if (fd >= 0) ::close(fd);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// On the alternate stack, so that a stack overflow still reaches the handler.
void install_signal_handlers() {
  struct sigaction sa {};
  sa.sa_handler = on_fatal_signal;
  sigemptyset(&sa.sa_mask);
  // SA_RESETHAND restores the default action on entry, so the same fault inside the handler kills
  // the process instead of looping.
  sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(sig, &sa, nullptr);
}

}  // namespace

void install_panic_hook() {
  std::call_once(g_install_once, [] {
    if (auto folder = log_folder()) {
      auto path = log_file_path(*folder).string();
      // The strict comparison leaves room for the closing zero byte.
      if (path.size() < sizeof g_log_path) std::memcpy(g_log_path, path.c_str(), path.size() + 1);
    }
    // Loads the unwinder now, so the signal path does not.
    void* warm[2];
    (void)::backtrace(warm, 2);
    g_previous_terminate = std::set_terminate(on_terminate);
    // The alternate stack of this (the main) thread.
    static char alt_stack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof alt_stack;
    ::sigaltstack(&ss, nullptr);
    install_signal_handlers();
    // Set last, so that a reinstall before this point does nothing.
    g_installed = true;
  });
}

// Puts back only the signal handlers, for use after other code has replaced them; the alternate
// stack and the terminate handler stay as installed.
void reinstall_fatal_signal_handlers() {
  if (g_installed) install_signal_handlers();
}

void report_panic(std::string_view message) { report(message); }

// _Exit runs no destructors and no atexit handlers, so whatever must be kept has to be written
// before.
[[noreturn]] void exit_after_panic() { std::_Exit(kPanicExit); }

[[noreturn]] void panic(std::string_view message) {
  report_panic(message);
  exit_after_panic();
}

}  // namespace vl
