// The power-setting table: the tweaks that each set one power setting's AC value index in the
// active plan.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zintrel {

struct PowerTweak {
  std::string_view id;
  std::string_view title;
  std::string_view description;
  std::string_view subgroup_guid;  // lower case, with hyphens, without braces
  std::string_view setting_guid;
  std::uint32_t value;        // the AC value index the apply writes
  std::uint32_t upper_bound;  // the largest index the setting accepts
  // Only on a processor with at least two core efficiency classes; the catalogue shows these rows
  // in category gaming, the others in performance (the rows carry no category of their own).
  bool needs_efficiency_classes;
};

// The 5 rows, in table order; constant data, safe from any thread.
std::span<const PowerTweak> power_tweak_table();

// The row of `id` (compared exactly: byte for byte, case-sensitive, no trimming), or nullptr.
const PowerTweak* find_power_tweak(std::string_view id);

}  // namespace zintrel
