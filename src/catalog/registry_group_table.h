// The registry-group table: the five tweaks with their own logic that each set a fixed group of
// values under one registry key. These rows are the only place their keys and values are
// written down: the tweaks' apply and rollback, the changes their cards list and the targets
// their snapshots may name are all read from here.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "registry/registry_value.h"

namespace zintrel {

struct RegistryGroupValue {
  std::string_view name;
  RegistryValue value;  // a Dword is written as REG_DWORD, a Str as REG_SZ
};

struct RegistryGroupTweak {
  std::string_view id;
  platform::RegistryHive hive;
  std::string_view key_path;
  // In the order they are read, recorded, written and listed on the card.
  std::vector<RegistryGroupValue> values;
  // Completes "unexpected snapshot type for " when the saved snapshot is not a Composite.
  std::string_view kind_noun;
};

// The five rows: games_task_priority, disable_activity_history, disable_typing_personalization,
// reduce_input_lag, reduce_keyboard_delay. The same rows at the same addresses on every call,
// constant for the life of the process (never destroyed); safe from any thread.
std::span<const RegistryGroupTweak> registry_group_table();

// The row of `id` (compared exactly: byte for byte, case-sensitive, no trimming), or nullptr.
const RegistryGroupTweak* find_registry_group_tweak(std::string_view id);

}  // namespace zintrel
