// Book codes: SWORD names books by their OSIS ids, Bible files by USFM codes.
#pragma once
#include <optional>
#include <string_view>

namespace vl::bible_data {

// The USFM code of an OSIS book id ("1Sam" gives "1SA"); none for a book
// outside the table.
std::optional<std::string_view> usfm_code(std::string_view osis_book);

}  // namespace vl::bible_data
