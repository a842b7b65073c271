// The end-to-end test program prints to a PDF file instead of showing the print
// dialog when its environment names one. Only the test program links this unit.
//   VL_TEST_PRINT_PDF  absolute path of the PDF file to write
#include <cstdlib>

#include "platform/program_print.h"

namespace vl {

std::optional<std::filesystem::path> program_print_file() {
  const char* value = std::getenv("VL_TEST_PRINT_PDF");
  if (!value || !*value) return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace vl
