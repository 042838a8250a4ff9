// The 14 tweaks that carry their own apply and restore logic, as the catalogue shows them. Each
// row's rights flag is the one the engine decides elevation by.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "catalog/planned_change.h"
#include "catalog/tweak_category.h"

namespace zintrel {

struct SpecialTweak {
  std::string_view id;
  std::string_view name;
  std::string_view description;
  TweakCategory category;
  bool requires_admin;
};

// The 14 rows in catalogue order (positions 43 to 56 of the tweak list); constant data, safe
// from any thread.
std::span<const SpecialTweak> special_tweak_table();

// The row of `id` (compared exactly: byte for byte, case-sensitive, no trimming), or nullptr.
const SpecialTweak* find_special_tweak(std::string_view id);

// The changes a special tweak's card lists, in list order. The summary is fixed: the adapter is
// not looked up ("<active adapter>" and "<active adapter GUID>" are shown as they are), and a
// tweak's own logic may change more than it lists. The five registry-group tweaks list their
// row's values in the row's order. Empty for every other id, and for `disable_core_parking` and
// `tcp_congestion_bbr`, which list nothing.
std::vector<PlannedChange> special_tweak_changes(std::string_view id);

}  // namespace zintrel
