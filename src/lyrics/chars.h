// Code-point helpers of lyric text beyond the Unicode basics of core/text.
#pragma once
#include <string>
#include <string_view>

#include "core/text.h"

namespace vl::lyrics {

// Bytes from the start of s up to its first white-space character (or the end).
std::size_t word_length(std::string_view s);

// Upper-cases the first character (full case mapping); the rest is kept.
std::string upper_first(std::string_view s);

// Length of the note name at the start of `chars`: 0, 1 (a letter A-G) or 2 (a
// letter followed by #, b, U+266D or U+266F).
int note_len(std::u32string_view chars);

}  // namespace vl::lyrics
