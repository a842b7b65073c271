/*
 * Turns a theme's media ids into positions in a picture list and back into ids, so that a theme
 * can be written out with its pictures and read in under new ids. One recursive walk finds the
 * image layers, and a callable from to_index or to_new_id decides what each reference becomes. The
 * list order must match the order in which the pictures are written, as a position is all that
 * links a layer to its picture.
 */
#include "themes/theme_pictures.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace vl::themes {
namespace {

using Ref = std::optional<std::int64_t>;

void for_each_image_ref(Layer& layer, const std::function<void(Ref&)>& change) {
  if (layer.kind == "image") change(layer.media_id);
  for (auto& child : layer.children) for_each_image_ref(child, change);
}

void collect(const Layer& layer, std::vector<std::int64_t>& ids) {
  if (layer.kind == "image" && layer.media_id &&
      std::find(ids.begin(), ids.end(), *layer.media_id) == ids.end()) {
    ids.push_back(*layer.media_id);
  }
  for (const auto& child : layer.children) collect(child, ids);
}

// The callable keeps a reference to the list and must not outlive it. With pictures {7, 12}, a
// reference to 12 becomes 1, one to 9 becomes null, and null stays null.
std::function<void(Ref&)> to_index(const std::vector<std::int64_t>& pictures) {
  return [&pictures](Ref& ref) {
    if (!ref) return;
    auto at = std::find(pictures.begin(), pictures.end(), *ref);
    ref = at == pictures.end() ? Ref() : Ref(at - pictures.begin());
  };
}

std::function<void(Ref&)> to_new_id(const std::vector<std::int64_t>& new_ids) {
  return [&new_ids](Ref& ref) {
    if (!ref) return;
    bool known = *ref >= 0 && static_cast<std::uint64_t>(*ref) < new_ids.size();
    ref = known ? Ref(new_ids[static_cast<std::size_t>(*ref)]) : Ref();
  };
}

}  // namespace

std::vector<std::int64_t> picture_candidates(const Theme& theme) {
  std::vector<std::int64_t> ids;
  // Needs no duplicate check, as the list is still empty here.
  if (theme.background.media_id) ids.push_back(*theme.background.media_id);
  for (const auto& layer : theme.layers) collect(layer, ids);
  return ids;
}

void index_picture_refs(Layer& layer, const std::vector<std::int64_t>& pictures) {
  for_each_image_ref(layer, to_index(pictures));
}

void index_theme_pictures(Theme& theme, const std::vector<std::int64_t>& pictures) {
  auto change = to_index(pictures);
  change(theme.background.media_id);
  for (auto& layer : theme.layers) for_each_image_ref(layer, change);
}

void remap_layer_media(Layer& layer, const std::vector<std::int64_t>& new_ids) {
  for_each_image_ref(layer, to_new_id(new_ids));
}

void remap_imported_media(Theme& theme, const std::vector<std::int64_t>& new_ids) {
  auto change = to_new_id(new_ids);
  change(theme.background.media_id);
  for (auto& layer : theme.layers) for_each_image_ref(layer, change);
}

}  // namespace vl::themes
