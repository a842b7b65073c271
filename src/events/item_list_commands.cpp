// The run sheet's item list and its text export.
#include "events/event_commands.h"
#include "events/item_list.h"

namespace vl::events {
namespace {

Result<OJson> list_items(CommandCall& call, const BookListReader& books) {
  auto event_id = VL_TRY(call.arg<std::int64_t>("event_id"));
  // The events store is locked before the songs store, the order load_event_items expects of its
  // callers; the opposite order elsewhere could deadlock.
  auto events = VL_TRY(call.dbs().events_db.lock());
  auto songs = VL_TRY(call.dbs().songs_db.lock());
  // The cache lives for one call, so the next list reads the book names afresh.
  BookNameCache cache(call.dbs(), books);
  auto items = VL_TRY(logged(load_event_items(*events, *songs, cache, event_id)));
  OJson out = OJson::array();
  for (const auto& item : items) out.push_back(item_view_json(item));
  return out;
}

}  // namespace

void add_item_list_commands(CommandRegistry& registry, BookListReader books) {
  registry.add({"list_event_items", Pool::Worker,
                [books](CommandCall& call) { return list_items(call, books); }});
}

}  // namespace vl::events
