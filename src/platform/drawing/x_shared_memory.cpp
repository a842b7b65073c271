// cairo draws windows to the X server through blocks of shared memory. It makes
// each one eight times the next power of two above the upload that needed it
// (64 MiB for a full-HD window, 256 MiB for a 4K one) and keeps it while any
// upload is in it; every upload that lands on a part not used before leaves that
// part resident, so the process grows with use up to its half of the block.
// cairo has no setting for the size, but when a block is refused it asks for
// half as much, down to the size of the upload: the program refuses blocks
// larger than two frames of its largest window (a monitor filled, or the
// stream window). Uploads still go through shared memory (over the connection
// instead, each full-HD frame would hold the main thread some 5 ms longer), and
// what is drawn is the same. This shmget, in the executable and exported, comes
// before the C library's for every library of the program's process; the web
// processes are other programs.
#include "platform/drawing/x_shared_memory.h"

#include <dlfcn.h>
#include <gdk/gdk.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>

#include "windows/stream_size.h"

namespace {

std::atomic<std::size_t> largest_block{0};  // 0 until set: no limit

// The size cairo gives a block for one upload of `bytes`, before the factor of eight.
std::size_t power_of_two_above(std::size_t bytes) {
  std::size_t p = std::size_t{1} << 16;
  while (p <= bytes) p <<= 1;
  return p;
}

std::size_t frame_bytes(std::size_t width, std::size_t height, std::size_t scale) {
  return width * scale * height * scale * 4;
}

void fit_to_monitors(GdkDisplay* display) {
  std::size_t frame = 0;
  std::size_t largest_scale = 1;
  const int n = gdk_display_get_n_monitors(display);
  if (n == 0) return;
  for (int i = 0; i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle r;
    gdk_monitor_get_geometry(monitor, &r);
    const auto scale = static_cast<std::size_t>(std::max(1, gdk_monitor_get_scale_factor(monitor)));
    frame = std::max(frame, frame_bytes(static_cast<std::size_t>(r.width), static_cast<std::size_t>(r.height), scale));
    largest_scale = std::max(largest_scale, scale);
  }
  // The stream window keeps its size whatever the monitors are.
  frame = std::max(frame, frame_bytes(vl::windows::kStreamWidth, vl::windows::kStreamHeight, largest_scale));
  largest_block.store(2 * power_of_two_above(frame), std::memory_order_relaxed);
}

using ShmGet = int (*)(key_t, std::size_t, int);

}  // namespace

extern "C" __attribute__((visibility("default"))) int shmget(key_t key, std::size_t size, int flags) {
  static const auto libc_shmget = reinterpret_cast<ShmGet>(dlsym(RTLD_NEXT, "shmget"));
  const std::size_t limit = largest_block.load(std::memory_order_relaxed);
  if (!libc_shmget || (key == IPC_PRIVATE && limit > 0 && size > limit)) {
    errno = ENOMEM;
    return -1;
  }
  return libc_shmget(key, size, flags);
}

namespace vl {

void limit_x_shared_memory() {
  static bool watching = false;
  GdkScreen* screen = gdk_screen_get_default();
  if (watching || !screen) return;
  watching = true;
  fit_to_monitors(gdk_screen_get_display(screen));
  auto refit = +[](GdkScreen* s, gpointer) { fit_to_monitors(gdk_screen_get_display(s)); };
  g_signal_connect(screen, "monitors-changed", G_CALLBACK(refit), nullptr);
}

}  // namespace vl
