// bm25 as FTS5's own bm25() computes it, operation for operation and in the same
// types, so that every score, and with it the order of songs that score alike,
// is the same to the last bit. bm25.cpp is built without contracted
// multiply-adds for that reason.
#pragma once
#include <cstdint>

namespace vl::lyrics {

// rows: songs in the index; hits: songs matching the phrase.
double bm25_idf(std::int64_t rows, std::int64_t hits);
// One phrase's share of the score of a song with `length` tokens (all columns),
// in which the phrase has the weighted count `freq`; avgdl is the mean length.
double bm25_share(double idf, double freq, double length, double avgdl);
// The mean length as FTS5 divides it.
double bm25_avgdl(std::int64_t tokens, std::int64_t rows);

}  // namespace vl::lyrics
