// The five rows of the power-setting table: each changes one setting of the active plan on mains
// power (its AC value index) through the power-management functions, never the battery value.
// One apply and one rollback serve every row. The apply records the previous AC value with the
// plan it belongs to (PowerAcSetting) before it writes; the rollback writes that value back into
// the recorded plan, explicitly even where the plan inherited it, and refreshes the plan only
// while it is the active one (a rollback after the user switched plans activates nothing).
//
// Also here: the restore of a recorded PowerSettingIndex (a plan's own AC and DC values of one
// setting, or their absence), which the processor-boost and core-parking rollbacks use.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.h"
#include "platform/power_policy.h"
#include "platform/registry.h"
#include "rollback/snapshot_entry.h"
#include "rollback/tweak_sequences.h"

namespace zintrel {

// The common apply sequence, holding the store's lock throughout: "Unknown power tweak" for an
// id outside the table (nothing opened); the active plan from PowerGetActiveScheme; the check of
// check_power_setting_supported; the current AC value index recorded; the row's value written
// and read back; "Power setting verification failed; recovery data was retained" when a second
// read differs; the plan set active again when it still is the active one. Every step's text is
// returned unchanged; a failure after the record keeps the snapshot.
[[nodiscard]] TweakOutcome apply_power_tweak(platform::PowerPolicy& policy,
                                             const std::filesystem::path& store_path,
                                             std::string_view tweak_id);
[[nodiscard]] TweakOutcome apply_power_tweak(const std::filesystem::path& store_path,
                                             std::string_view tweak_id);

// The common rollback sequence: the recorded value written into the recorded plan (refused with
// "The original power plan no longer exists; recovery data was retained" when it was deleted),
// "Power restoration could not be verified; recovery data was retained" when it does not read
// back, the plan refreshed when active, then the snapshot removed. A snapshot of another kind:
// "Unexpected power snapshot".
[[nodiscard]] TweakOutcome rollback_power_tweak(platform::PowerPolicy& policy,
                                                const std::filesystem::path& store_path,
                                                std::string_view tweak_id);
[[nodiscard]] TweakOutcome rollback_power_tweak(const std::filesystem::path& store_path,
                                                std::string_view tweak_id);

// Puts back the recorded values of one setting in the recorded plan, the AC side and then the DC
// side: a recorded index through powercfg "/setacvalueindex" (or "/setdcvalueindex"), an absent
// one by deleting the plan's ACSettingIndex (DCSettingIndex) so that it inherits the default again
// (a missing key or value counts as done; "could not open power override: <error>", "could not
// remove power override: <error>"). A powercfg failure is returned at once, before the other side
// is touched. Then both values must read back as recorded ("power setting restoration could not
// be verified; the snapshot was retained"), and powercfg "/setactive" "scheme_current" makes the
// active plan take them up. Neither opens nor changes the rollback store: its caller holds it.
[[nodiscard]] Status restore_power_setting_index(platform::Registry& registry,
                                                 const SnapshotEntry::PowerSettingIndex& recorded);
[[nodiscard]] Status restore_power_setting_index(const SnapshotEntry::PowerSettingIndex& recorded);

}  // namespace zintrel
