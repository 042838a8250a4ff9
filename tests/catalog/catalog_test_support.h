// What the catalogue suites share: the id checks and the special tweaks' ids (registry values
// print as the registry suites print them).
#pragma once

#include <ostream>
#include <string_view>

#include "registry/registry_test_support.h"
#include "registry/registry_value.h"

namespace zintrel {

namespace catalog_test {

// Lower-case snake_case: words of a-z and 0-9 joined by single underscores, starting with a
// letter.
inline bool is_snake_case(std::string_view id) {
  if (id.empty() || id.front() < 'a' || id.front() > 'z' || id.back() == '_') return false;
  char previous = 0;
  for (char c : id) {
    const bool word_char = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!word_char && c != '_') return false;
    if (c == '_' && previous == '_') return false;
    previous = c;
  }
  return true;
}

// The 14 tweaks with their own logic (positions 43 to 56 of the catalogue).
inline constexpr std::string_view kSpecialIds[] = {
    "power_plan_performance",
    "turbo_gaming",
    "privacy_dns",
    "reduce_input_lag",
    "turbo_boost",
    "games_task_priority",
    "disable_core_parking",
    "reduce_keyboard_delay",
    "network_latency",
    "tcp_congestion_bbr",
    "disable_activity_history",
    "disable_typing_personalization",
    "classic_context_menu",
    "disable_windows_search_service",
};

}  // namespace catalog_test
}  // namespace zintrel
