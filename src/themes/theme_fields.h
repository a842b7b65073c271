// The keys of the three theme records in their written order, each tied to its
// member: the one table that the JSON writer, the JSON value builder and the
// reader share. The record-valued keys (a theme's background and layers, a
// layer's children) are not in the tables; each comes after its table's keys.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "themes/theme.h"

namespace vl::themes::fields {

template <class R>
using Member = std::variant<std::string R::*, std::int64_t R::*, double R::*, bool R::*,
                            std::optional<std::string> R::*, std::optional<std::int64_t> R::*,
                            std::optional<double> R::*>;

template <class R>
struct Field {
  std::string_view key;
  Member<R> member;
};

inline const std::array<Field<Theme>, 8> kTheme = {{
    {"font", &Theme::font},
    {"weight", &Theme::weight},
    {"color", &Theme::color},
    {"align", &Theme::align},
    {"shadow", &Theme::shadow},
    {"line_height", &Theme::line_height},
    {"transition", &Theme::transition},
    {"transition_ms", &Theme::transition_ms},
}};

inline const std::array<Field<Background>, 7> kBackground = {{
    {"mode", &Background::mode},
    {"color", &Background::color},
    {"color2", &Background::color2},
    {"angle", &Background::angle},
    {"media_id", &Background::media_id},
    {"fit", &Background::fit},
    {"dim", &Background::dim},
}};

inline const std::array<Field<Layer>, 46> kLayer = {{
    {"id", &Layer::id},
    {"name", &Layer::name},
    {"kind", &Layer::kind},
    {"visible", &Layer::visible},
    {"locked", &Layer::locked},
    {"x", &Layer::x},
    {"y", &Layer::y},
    {"w", &Layer::w},
    {"h", &Layer::h},
    {"opacity", &Layer::opacity},
    {"rotation", &Layer::rotation},
    {"font", &Layer::font},
    {"weight", &Layer::weight},
    {"color", &Layer::color},
    {"align", &Layer::align},
    {"valign", &Layer::valign},
    {"shadow", &Layer::shadow},
    {"line_height", &Layer::line_height},
    {"size_mode", &Layer::size_mode},
    {"size", &Layer::size},
    {"shrink", &Layer::shrink},
    {"scale", &Layer::scale},
    {"fill_mode", &Layer::fill_mode},
    {"fill", &Layer::fill},
    {"fill2", &Layer::fill2},
    {"angle", &Layer::angle},
    {"fill_opacity", &Layer::fill_opacity},
    {"radius", &Layer::radius},
    {"border_color", &Layer::border_color},
    {"border_width", &Layer::border_width},
    {"border_style", &Layer::border_style},
    {"box_shadow", &Layer::box_shadow},
    {"pad", &Layer::pad},
    {"text", &Layer::text},
    {"layout", &Layer::layout},
    {"hide_when_empty", &Layer::hide_when_empty},
    {"shape", &Layer::shape},
    {"media_id", &Layer::media_id},
    {"fit", &Layer::fit},
    {"clock_format", &Layer::clock_format},
    {"show_seconds", &Layer::show_seconds},
    {"source", &Layer::source},
    {"next_lines", &Layer::next_lines},
    {"direction", &Layer::direction},
    {"gap", &Layer::gap},
    {"grow", &Layer::grow},
}};

}  // namespace vl::themes::fields
