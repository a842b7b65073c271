// Where this executable prints without asking. Each program links exactly one
// definition: the release program's (release/print_file.cpp) never does; the
// end-to-end test program's (tests/support/test_print_file.cpp) prints to the
// PDF file named by its environment, so a test needs no print dialog.
#pragma once
#include <filesystem>
#include <optional>

namespace vl {

std::optional<std::filesystem::path> program_print_file();

}  // namespace vl
