// turbo_boost and disable_core_parking: processor power-management settings of the active plan,
// changed through powercfg, with the plan's own overrides of each setting recorded before the
// change (PowerSettingIndex: an absent index means the plan inherited the default) and put back
// with restore_power_setting_index, in the recorded plan whichever plan is active by then.
//
//  - turbo_boost: processor performance boost mode 2 (Aggressive) on mains power and on battery,
//    minimum processor state 100 on mains power; a Composite of the two settings' records, boost
//    mode first.
//  - disable_core_parking: core-parking minimum cores 100 on mains power; one record.
// Battery values other than boost mode's are never written.
#pragma once

#include <filesystem>

#include "rollback/tweak_sequences.h"

namespace zintrel {

// Refuses before recording anything, with "this PC does not expose the CPU turbo boost setting
// (common on some VMs, or on hardware without CPPC/dynamic boost support)", a PC whose registry
// has no boost-mode setting. Then records, runs the three powercfg changes, verifies every
// value ("CPU boost configuration could not be verified; the snapshot was retained") and
// refreshes the active plan. A failure after the record keeps the snapshot.
[[nodiscard]] TweakOutcome apply_turbo_boost(const std::filesystem::path& store_path);

// Restores every recorded setting (a failed one does not stop the others; the first error is
// kept), then refreshes the active plan in every case. A legacy snapshot, which names no plan, is
// refused with "This legacy snapshot does not identify its original power plan. Recovery data was
// retained for manual review; no settings were changed." and kept.
[[nodiscard]] TweakOutcome rollback_turbo_boost(const std::filesystem::path& store_path);

// Records, sets the minimum cores on mains power, verifies ("core parking configuration could not
// be verified; the snapshot was retained"), refreshes the active plan.
[[nodiscard]] TweakOutcome apply_disable_core_parking(const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome rollback_disable_core_parking(const std::filesystem::path& store_path);

}  // namespace zintrel
