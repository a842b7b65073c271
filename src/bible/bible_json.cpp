/*
 * Builds the JSON object for each Bible record, adding the keys one by one because their order is
 * part of the output. The overloads share one name so that to_json_array can pick the right one by
 * element type.
 */
#include "bible/bible_json.h"

#include "core/json_fields.h"

namespace vl::bible {

OJson to_json(const BibleVersion& v) {
  OJson o = version_json(v);
  o["removable"] = v.removable;
  o["revision"] = v.revision;
  return o;
}

OJson to_json(const BibleBook& b) {
  OJson o = OJson::object();
  o["usfm"] = b.usfm;
  o["name"] = b.name;
  o["chapters"] = b.chapters;
  return o;
}

OJson to_json(const MergedVerse& v) {
  OJson o = OJson::object();
  o["id"] = v.id;
  o["num"] = v.num;
  o["texts"] = v.texts;
  return o;
}

// Starts from the verse's own object, so "refs" follows the keys id, num and texts.
OJson to_json(const PassageVerse& v) {
  OJson o = to_json(v.verse);
  o["refs"] = v.refs;
  return o;
}

OJson to_json(const ParsedReference& r) {
  OJson o = OJson::object();
  o["book"] = r.book;
  o["chapter"] = r.chapter;
  // Both verse keys are present even without a value; they then hold null.
  o["verse"] = json_or_null(r.verse);
  o["verse_end"] = json_or_null(r.verse_end);
  return o;
}

OJson to_json(const CrossRef& r) {
  OJson o = OJson::object();
  o["reference"] = r.reference;
  o["label"] = r.label;
  o["book"] = r.book;
  o["chapter"] = r.chapter;
  o["verse"] = r.verse;
  o["text"] = r.text;
  o["votes"] = r.votes;
  return o;
}

OJson to_json(const VerseHit& h) {
  OJson o = OJson::object();
  o["book"] = h.book;
  o["chapter"] = h.chapter;
  o["verse"] = h.verse;
  o["label"] = h.label;
  o["text"] = h.text;
  return o;
}

}  // namespace vl::bible
