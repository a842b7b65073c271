/*
 * Tells whether a theme shows a given media item, and counts the stored themes that do. The count
 * narrows the rows by a text search, then parses and validates each one left and asks
 * theme_uses_media, which looks at the background and then down through the layers.
 */
#include "themes/theme_media.h"

#include <algorithm>
#include <string>

#include "themes/theme_json.h"
#include "themes/theme_validate.h"

namespace vl::themes {
namespace {

// An id counts only while the kind is "image"; one left in a layer of another kind is no use of
// the item.
bool layer_uses_media(const Layer& layer, std::int64_t media_id) {
  if (layer.kind == "image" && layer.media_id == media_id) return true;
  return std::any_of(layer.children.begin(), layer.children.end(),
                     [&](const Layer& child) { return layer_uses_media(child, media_id); });
}

}  // namespace

bool theme_uses_media(const Theme& theme, std::int64_t media_id) {
  if (theme.background.mode == "image" && theme.background.media_id == media_id) return true;
  return std::any_of(theme.layers.begin(), theme.layers.end(),
                     [&](const Layer& layer) { return layer_uses_media(layer, media_id); });
}

Result<std::int64_t> count_themes_using_media(sqlite::Connection& db, std::int64_t media_id) {
  // Only texts that mention the number at all need reading.
  auto st = VL_TRY(db.prepare("SELECT json FROM themes WHERE instr(json, ?1) > 0"));
  st.bind(1, std::to_string(media_id));
  std::int64_t count = 0;
  while (VL_TRY(st.step())) {
    auto theme = deserialize_theme_text(VL_TRY(st.read_text(0)));
    if (theme) theme = validate_theme(std::move(*theme));
    // The search also finds 12 inside 4120, so the parsed theme decides. A theme that cannot be
    // read or validated is passed over, while a database error ends the count.
    if (theme && theme_uses_media(*theme, media_id)) ++count;
  }
  return count;
}

}  // namespace vl::themes
