/*
 * Answers what a window may do from one table of grants, each tied to a label pattern. The
 * yes-or-no questions go through `any_grant` with a test on the matching row; `event_target` walks
 * the table itself because it must also settle where the event goes. A label that matches no row
 * is refused everything.
 */
#include "platform/pure/grants.h"

#include <span>

#include "core/text.h"

namespace vl {
namespace {

// One row of rights. The command list counts only when `all_commands` is false, and the event list
// only when `any_event` is false.
struct Grant {
  std::string_view pattern;
  bool all_commands;
  std::span<const std::string_view> commands;
  bool events;
  bool dialogs;
  bool media_urls;
  // Events the window may send: any event to any window, or only these, and
  // only to the control window.
  bool any_event;
  std::span<const std::string_view> own_events;
  bool quit;
  bool renew;
};

constexpr std::string_view kOutputCommands[] = {"close_all_screens"};
constexpr std::string_view kOutputEvents[] = {"output:ready", "output:video-state", "output:painted"};
constexpr std::string_view kControlWindow = "main";

// Any label that no pattern matches (the identification overlays "id-N") gets nothing.
constexpr Grant kGrants[] = {
    {"main", true, {}, true, true, true, true, {}, true, false},
    {"out-*", false, kOutputCommands, true, false, true, false, kOutputEvents, false, true},
};

// One matching row that passes the test is enough, so a further row can only widen what a label
// may do.
template <class Pred>
bool any_grant(std::string_view label, Pred pred) {
  for (const auto& g : kGrants)
    if (label_matches(g.pattern, label) && pred(g)) return true;
  return false;
}

std::string window_name(std::string_view label) { return label.empty() ? "(unnamed)" : std::string(label); }

}  // namespace

bool label_matches(std::string_view pattern, std::string_view label) {
  // Iterative glob with backtracking to the last "*".
  size_t p = 0, l = 0, star = std::string_view::npos, mark = 0;
  // A "*" first takes nothing; on a later mismatch it takes one character more and matching
  // resumes behind it. For "out-*" and "out-2", the star is met at index 4 with `mark` 4, then
  // `mark` moves to 5, which ends the label: a match.
  while (l < label.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = l;
    } else if (p < pattern.size() && pattern[p] == label[l]) {
      ++p;
      ++l;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      l = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over means the label was too short: "out" does not match "out-*", but "out-"
  // does, since trailing stars are skipped.
  return p == pattern.size();
}

bool may_call_command(std::string_view label, std::string_view command) {
  return any_grant(label, [&](const Grant& g) {
    if (g.all_commands) return true;
    for (auto c : g.commands)
      if (c == command) return true;
    return false;
  });
}

bool may_use_events(std::string_view label) {
  return any_grant(label, [](const Grant& g) { return g.events; });
}

bool may_use_dialogs(std::string_view label) {
  return any_grant(label, [](const Grant& g) { return g.dialogs; });
}

bool may_use_media_urls(std::string_view label) {
  return any_grant(label, [](const Grant& g) { return g.media_urls; });
}

bool may_quit(std::string_view label) {
  return any_grant(label, [](const Grant& g) { return g.quit; });
}

bool may_renew(std::string_view label) {
  return any_grant(label, [](const Grant& g) { return g.renew; });
}

Result<std::optional<std::string>> event_target(std::string_view label, std::string_view event,
                                                std::optional<std::string_view> target) {
  bool own_event = false;
  for (const auto& g : kGrants) {
    // A row without event rights is passed over, whatever its event fields say.
    if (!label_matches(g.pattern, label) || !g.events) continue;
    if (g.any_event) return target ? std::optional<std::string>(*target) : std::nullopt;
    for (auto e : g.own_events) own_event = own_event || e == event;
  }
  if (!own_event) return fail("Event " + text::excerpt(event) + " is not allowed in window " + window_name(label));
  if (target && *target != kControlWindow)
    return fail("Events to window " + text::excerpt(*target) + " are not allowed in window " + window_name(label));
  // A missing target is narrowed to the control window here: "output:ready" from "out-1" without a
  // target goes to "main", not to every window.
  return std::optional<std::string>(kControlWindow);
}

}  // namespace vl
