/*
 * Cuts each slide above the line limit into consecutive pieces. split_slides passes the slides one
 * by one to split_into, which moves a short one through unchanged and otherwise works out the
 * piece size, then joins the matching ranges of text, raw and transliteration lines for every
 * piece.
 */
#include "lyrics/slide_split.h"

#include <string_view>

#include "core/text.h"

namespace vl::lyrics {
namespace {

// Lines at line feeds, a CR before the LF dropped, no empty last line.
std::vector<std::string_view> cut_lines(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // An empty string gives no lines; "a\n" gives one and "a\n\n" gives two, the second empty.
  while (start < s.size()) {
    std::size_t nl = s.find('\n', start);
    std::size_t end = nl == std::string_view::npos ? s.size() : nl;
    std::string_view line = s.substr(start, end - start);
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

template <class Range, class Get>
std::string join(const Range& items, std::size_t from, std::size_t to, Get&& get, bool skip_blank = false) {
  std::string out;
  bool first = true;
  for (std::size_t i = from; i < to; ++i) {
    std::string_view v = get(items[i]);
    if (skip_blank && text::is_blank(v)) continue;
    // first is tracked apart from out, since an empty first item leaves out empty yet still needs
    // its line feed.
    if (!first) out.push_back('\n');
    out.append(v);
    first = false;
  }
  return out;
}

void split_into(Slide&& slide, std::size_t m, std::vector<Slide>& out) {
  const std::size_t n = slide.lines.size();
  if (n <= m) {
    out.push_back(std::move(slide));
    return;
  }
  // Both divisions round up: 9 lines at a limit of 4 make 3 parts of 3, not 4, 4 and 1. per never
  // exceeds m, and no part is empty.
  const std::size_t parts = (n + m - 1) / m;
  const std::size_t per = (n + parts - 1) / parts;
  std::vector<std::string_view> raw = cut_lines(slide.raw);
  std::vector<std::string_view> tl;
  if (slide.translit) tl = cut_lines(*slide.translit);
  // Raw lines can be matched to lyric lines only by position, so unequal counts fall back to the
  // chord-free text.
  const bool raw_aligned = raw.size() == n;
  const bool tl_aligned = slide.translit && tl.size() == n;
  auto line_text = [](const SlideLine& l) -> std::string_view { return l.text; };
  auto same = [](std::string_view v) { return v; };

  std::vector<Slide> pieces;
  for (std::size_t k = 0; k < parts; ++k) {
    std::size_t from = k * per, to = std::min((k + 1) * per, n);
    Slide p;
    p.text = join(slide.lines, from, to, line_text, true);
    p.raw = raw_aligned ? join(raw, from, to, same) : join(slide.lines, from, to, line_text);
    if (slide.label) p.label = k == 0 ? *slide.label : *slide.label + " (" + std::to_string(k + 1) + ")";
    if (k == 0) {
      p.key = slide.key;
      p.custom_key = slide.custom_key;
    }
    if (tl_aligned) {
      p.translit = join(tl, from, to, same);
    } else if (k == 0) {
      p.translit = slide.translit;
    }
    // Moves the lines out of slide, so it comes after the joins that read their text.
    p.lines.assign(std::make_move_iterator(slide.lines.begin() + static_cast<std::ptrdiff_t>(from)),
                   std::make_move_iterator(slide.lines.begin() + static_cast<std::ptrdiff_t>(to)));
    pieces.push_back(std::move(p));
  }
  for (auto& p : pieces) out.push_back(std::move(p));
}

}  // namespace

std::vector<Slide> split_slides(std::vector<Slide> slides, std::uint32_t max_lines) {
  if (max_lines == 0) return slides;
  std::vector<Slide> out;
  out.reserve(slides.size());
  for (auto& s : slides) split_into(std::move(s), max_lines, out);
  return out;
}

}  // namespace vl::lyrics
