// Backgrounds of events and items, and the transition of an item.
#include "events/background.h"
#include "events/event_commands.h"

namespace vl::events {
namespace {

// Both arguments are read before the store is locked, so a malformed call fails without waiting
// for it. The messages of apply_background reach the caller unchanged.
Result<OJson> set_background(CommandCall& call, BgTable table) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto background = VL_TRY(call.arg<Bg>("background"));
  auto db = VL_TRY(call.dbs().events_db.lock());
  VL_CHECK(apply_background(*db, table, id, background));
  return OJson(nullptr);
}

bool is_transition(const std::string& name) {
  // The match is exact: "fade" is known, "Fade" is not.
  for (const char* known : {"none", "fade", "slide", "slideleft", "slideright", "zoom"}) {
    if (name == known) return true;
  }
  return false;
}

Result<OJson> set_transition(CommandCall& call) {
  auto id = VL_TRY(call.arg<std::int64_t>("id"));
  auto transition = VL_TRY(call.arg<std::optional<std::string>>("transition"));
  auto db = VL_TRY(call.dbs().events_db.lock());
  // An absent transition skips the check and clears the column, which is different from storing
  // "none".
  if (transition && !is_transition(*transition)) return fail("Unknown transition.");
  auto st = VL_TRY(db->prepare("UPDATE event_items SET transition=?1 WHERE id=?2"));
  st.bind_all(transition, id);
  VL_CHECK(st.run());
  if (db->changes() == 0) return fail("Not found");
  return OJson(nullptr);
}

}  // namespace

void add_background_commands(CommandRegistry& registry) {
  // Both background commands share one handler; the table is fixed here by the command's name and
  // is never taken from the call's arguments.
  registry.add({"set_event_background", Pool::Worker,
                [](CommandCall& call) { return set_background(call, BgTable::Events); }});
  registry.add({"set_item_background", Pool::Worker,
                [](CommandCall& call) { return set_background(call, BgTable::EventItems); }});
  registry.add({"set_item_transition", Pool::Worker, set_transition});
}

}  // namespace vl::events
