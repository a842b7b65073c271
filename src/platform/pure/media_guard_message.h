// The word a web process's extension sends the view of each page it guards,
// with the media folder it was given as its one string parameter: until it
// has come, the view's pages may load no file: address at all.
#pragma once

namespace vl {

inline constexpr char kMediaGuardMessage[] = "media-guard";

}  // namespace vl
