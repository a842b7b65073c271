#include "lyrics/bm25.h"

#include <cmath>

namespace vl::lyrics {
namespace {
constexpr double k1 = 1.2;
constexpr double b = 0.75;
}  // namespace

double bm25_idf(std::int64_t rows, std::int64_t hits) {
  double idf = std::log((rows - hits + 0.5) / (hits + 0.5));
  // A phrase in more than half the songs would count against them.
  if (idf <= 0.0) idf = 1e-6;
  return idf;
}

double bm25_share(double idf, double freq, double length, double avgdl) {
  return idf * ((freq * (k1 + 1.0)) / (freq + k1 * (1 - b + b * length / avgdl)));
}

double bm25_avgdl(std::int64_t tokens, std::int64_t rows) {
  return static_cast<double>(tokens) / static_cast<double>(rows);
}

}  // namespace vl::lyrics
