// JSON forms of the Bible records, keys in the order the front end reads them.
#pragma once
#include <vector>

#include "bible/books.h"
#include "bible/cross_refs.h"
#include "bible/passages.h"
#include "bible/reference.h"
#include "bible/search.h"
#include "core/json.h"
#include "lib/bible_state.h"

namespace vl::bible {

OJson to_json(const BibleVersion& v);
OJson to_json(const BibleBook& b);
OJson to_json(const MergedVerse& v);
OJson to_json(const PassageVerse& v);
OJson to_json(const ParsedReference& r);
OJson to_json(const CrossRef& r);
OJson to_json(const VerseHit& h);

// The keys a version starts with, installed or on offer: id, name, abbr, lang.
template <class Version>
OJson version_json(const Version& v) {
  OJson o = OJson::object();
  o["id"] = v.id;
  o["name"] = v.name;
  o["abbr"] = v.abbr;
  o["lang"] = v.lang;
  return o;
}

template <class T>
OJson to_json_array(const std::vector<T>& items) {
  OJson out = OJson::array();
  for (const auto& item : items) out.push_back(to_json(item));
  return out;
}

}  // namespace vl::bible
