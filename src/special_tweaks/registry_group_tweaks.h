// The registry-group tweaks: each sets the fixed group of values of its row in the registry-group
// table under one key and records the previous values of the whole group in one `Composite`
// snapshot, one `Registry` entry per value in the group's order. All five share one apply and one
// rollback; only their row differs.
#pragma once

#include <filesystem>
#include <string_view>

#include "catalog/registry_group_table.h"
#include "platform/registry.h"
#include "rollback/tweak_sequences.h"

namespace zintrel {

// Reads every value of the row first (a missing value or key is recorded as null; the first read
// failure ends the apply with its text, nothing recorded or changed), saves the Composite under
// the row's id (the text of save_snapshot; an id already holding a snapshot of the same values
// keeps it and the row is written again), then writes and verifies the values in order. The
// first failed write ends the apply with the text of write_registry_value_verified: the values
// before it stay written, the later ones untouched, and the snapshot stays in the store.
[[nodiscard]] TweakOutcome apply_registry_group_tweak(platform::Registry& registry,
                                                      const RegistryGroupTweak& row,
                                                      const std::filesystem::path& store_path);

// Restores every entry of the row's snapshot in the stored order (written back and verified, or
// deleted when there was none; keys stay), then removes the id from the store. A snapshot of
// another kind fails with "unexpected snapshot type for <noun>"; the first failed restore ends
// the rollback with its text, the entries before it staying restored and the snapshot kept so
// that the rollback can be repeated. Otherwise the common rollback texts of the store.
[[nodiscard]] TweakOutcome rollback_registry_group_tweak(platform::Registry& registry,
                                                         const RegistryGroupTweak& row,
                                                         const std::filesystem::path& store_path);

// The engine's entry points, against the system's registry. The rollbacks that take a tweak id
// fetch, validate and remove the snapshot saved under that id; the engine passes their own.
[[nodiscard]] TweakOutcome apply_games_task_priority(const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome rollback_games_task_priority(const std::filesystem::path& store_path,
                                                        std::string_view tweak_id);
[[nodiscard]] TweakOutcome apply_disable_activity_history(const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome rollback_disable_activity_history(
    const std::filesystem::path& store_path, std::string_view tweak_id);
[[nodiscard]] TweakOutcome apply_disable_typing_personalization(
    const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome rollback_disable_typing_personalization(
    const std::filesystem::path& store_path, std::string_view tweak_id);
[[nodiscard]] TweakOutcome apply_reduce_input_lag(const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome rollback_reduce_input_lag(const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome apply_reduce_keyboard_delay(const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome rollback_reduce_keyboard_delay(const std::filesystem::path& store_path);

}  // namespace zintrel
