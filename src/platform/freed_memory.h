// Memory the program's threads have freed, given back to the system.
#pragma once
#include <glib.h>

#include "core/executor.h"

namespace vl {

// From now on, every ten seconds, a blocking-pool task hands back to the system
// the memory that the allocator holds freed. Answers the timer's source, to be
// removed before the executor stops.
guint give_back_freed_memory_periodically(Executor& executor);

}  // namespace vl
