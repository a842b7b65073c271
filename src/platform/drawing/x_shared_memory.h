// The blocks of shared memory that windows are drawn through to the X server.
#pragma once

namespace vl {

// From now on, a block of shared memory is at most two frames of the largest
// monitor or of the stream window, as the monitors are at each moment. Call after GTK has opened the
// display; calls after the first do nothing.
void limit_x_shared_memory();

}  // namespace vl
