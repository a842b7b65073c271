// The stream window's size, which it keeps whatever the monitors are: capture
// software reads it at this size.
#pragma once

namespace vl::windows {

inline constexpr int kStreamWidth = 1920;
inline constexpr int kStreamHeight = 1080;

}  // namespace vl::windows
