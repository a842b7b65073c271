// The C library's allocator keeps what a thread frees in that thread's arena, to
// hand out again, and gives back to the system only free memory at an arena's
// top. After a burst of commands on the pool threads (searches, the song editor,
// theme edits) some 10 MiB stayed held that way, and the program looked as if it
// grew with use. malloc_trim gives back every free page; it takes each arena's
// lock in turn, so it runs on a blocking-pool thread, not on the main thread
// that draws the windows.
#include "platform/freed_memory.h"

#include <malloc.h>

namespace vl {

guint give_back_freed_memory_periodically(Executor& executor) {
  return g_timeout_add_seconds(10, [](gpointer data) -> gboolean {
    static_cast<Executor*>(data)->spawn_blocking([] { malloc_trim(0); });
    return G_SOURCE_CONTINUE;
  }, &executor);
}

}  // namespace vl
