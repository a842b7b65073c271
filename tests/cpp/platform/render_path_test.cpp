/*
 * Tests the GPU probe against real folders: each table row fills its own temporary folder with
 * one-byte files, and the answer must depend on a name such as renderD128, where a number follows
 * the prefix.
 */
#include "platform/pure/render_path.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace vl {
namespace {

TEST(RenderPath, OnlyARenderNodeCountsAsAGpu) {
  struct Case {
    std::vector<std::string> entries;
    bool gpu;
  } cases[] = {
      {{}, false},
      {{"card0"}, false},
      {{"card0", "by-path"}, false},
      {{"renderD"}, false},
      {{"card0", "renderD128"}, true},
      {{"renderD129"}, true},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    for (const auto& name : c.entries) std::ofstream(dir.path() / name).put('x');
    EXPECT_EQ(has_gpu_render_node(dir.path()), c.gpu) << ::testing::PrintToString(c.entries);
  }
}

TEST(RenderPath, AMissingFolderHasNoGpu) {
  testing::TempDir dir;
  // The parent exists but "dri" was never made, so the probe must answer false here.
  EXPECT_FALSE(has_gpu_render_node(dir.path() / "dri"));
}

}  // namespace
}  // namespace vl
