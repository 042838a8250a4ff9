// The gaming preset, tweak id turbo_gaming: Game DVR background recording off (HKCU
// System\GameConfigStore, GameDVR_Enabled = 0), foreground scheduling (HKLM
// SYSTEM\CurrentControlSet\Control\PriorityControl, Win32PrioritySeparation = 38) and the High
// performance plan active, recorded together as one Composite: the two registry values, then the
// plan that was active. Its targets are those of disable_game_dvr, priority_separation and
// power_plan_performance, so none of them is applied together with the preset.
//
// The user switches it on and off through the tweak engine; a game session applies it with its
// SessionOwnerToken, which the store records as the preset's owner, so that the session's end
// restores only a preset this very session applied and still owns. A user's apply takes a
// session's preset over (the owner record goes); a user's rollback restores it whoever owns it.
//
// Every operation opens the rollback store and holds its lock for the whole call, the registry
// writes and powercfg runs included. Nothing here writes an audit entry.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "rollback/rollback_store.h"
#include "rollback/tweak_sequences.h"

namespace zintrel {

// Applies the preset. Without a token (the user): the snapshot saved (an existing one with the
// same targets kept), any owner record removed, the three changes made; the flag is true. With a
// session's token: false at once when the preset has a snapshot already (nothing read, recorded
// or changed); else the token checked (parse_session_owner_token), the snapshot validated and
// checked for overlap, snapshot and owner committed in one write, then the three changes. Errors
// before the record leave store and system as they were; after it the record stays, so the
// preset counts as applied (and owned) and a rollback restores what was recorded. The plan not
// active afterwards: "the power plan did not change; the preset snapshot was retained".
[[nodiscard]] Result<bool> apply_turbo_gaming(const std::filesystem::path& store_path,
                                              std::optional<std::string> owner_token);

// The user's rollback: restore_turbo_gaming_snapshot on the opened store, whoever owns it.
[[nodiscard]] TweakOutcome rollback_turbo_gaming(const std::filesystem::path& store_path);

// A game session's end: true when `owner_token` is the recorded owner (byte for byte) and the
// preset was restored; false, changing nothing, when it is not, or there is no owner record or no
// snapshot; else the restore's error.
[[nodiscard]] Result<bool> rollback_turbo_gaming_session(const std::filesystem::path& store_path,
                                                         std::string_view owner_token);

// The recorded owner token, none for a preset without an owner record (or no preset), or the
// store's opening error.
[[nodiscard]] Result<std::optional<std::string>> turbo_gaming_owner(
    const std::filesystem::path& store_path);

// Whether the recorded owner token equals `owner_token` byte for byte (false without one), or the
// store's opening error.
[[nodiscard]] Result<bool> is_turbo_gaming_owner(const std::filesystem::path& store_path,
                                                 std::string_view owner_token);

// The restore both rollbacks share, on the store the caller holds: the common rollback sequence
// of the store ("unexpected snapshot type for Turbo Gaming" for a snapshot that is no
// Composite), the entries restored last first: the plan activated and verified ("the previous
// power plan could not be verified"), then each registry value written back and verified or
// deleted where there was none. A failing entry does not stop the others; the first error is
// returned with snapshot and owner record kept. Otherwise both are removed in one commit.
[[nodiscard]] Status restore_turbo_gaming_snapshot(LockedStore& locked);

}  // namespace zintrel
