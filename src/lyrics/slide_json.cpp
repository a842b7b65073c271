/*
 * Turns parsed slides and songs into JSON by assigning keys in the order they are to appear, with
 * song_json nesting the array that slides_json gets through write_slides_json, one slide_json
 * object per slide.
 */
#include "lyrics/slide_json.h"

#include "core/json_fields.h"

namespace vl::lyrics {
namespace {

OJson slide_json(const Slide& s) {
  OJson lines = OJson::array();
  for (const auto& l : s.lines) {
    OJson segs = OJson::array();
    for (const auto& g : l.segments) {
      OJson seg = OJson::object();
      seg["chord"] = json_or_null(g.chord);
      seg["text"] = g.text;
      segs.push_back(std::move(seg));
    }
    OJson line = OJson::object();
    line["text"] = l.text;
    line["segments"] = std::move(segs);
    lines.push_back(std::move(line));
  }
  OJson o = OJson::object();
  o["label"] = json_or_null(s.label);
  o["key"] = json_or_null(s.key);
  o["custom_key"] = json_or_null(s.custom_key);
  o["raw"] = s.raw;
  o["text"] = s.text;
  o["lines"] = std::move(lines);
  o["translit"] = json_or_null(s.translit);
  return o;
}

}  // namespace

void write_slides_json(const std::vector<Slide>& slides, OJson& out) {
  // An array passed in keeps its elements and the slides go after them; a value of another type is
  // replaced by an empty array.
  if (!out.is_array()) out = OJson::array();
  for (const auto& s : slides) out.push_back(slide_json(s));
}

OJson slides_json(const std::vector<Slide>& slides) {
  // Starting from an array makes an empty slide list come out as [] and not as null.
  OJson out = OJson::array();
  write_slides_json(slides, out);
  return out;
}

OJson song_json(const Song& song) {
  OJson o = OJson::object();
  o["id"] = song.id;
  o["title"] = song.title;
  o["lang"] = song.lang;
  o["body"] = song.body;
  o["author"] = json_or_null(song.author);
  o["key"] = json_or_null(song.key);
  o["original_key"] = json_or_null(song.original_key);
  o["slides"] = slides_json(song.slides);
  return o;
}

}  // namespace vl::lyrics
