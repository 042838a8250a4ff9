// The program's ways into the Windows power configuration, each with its own users:
//  - the powercfg tool, run like every system tool (run_powercfg, active_power_scheme): the plan
//    tweak, the boost and core-parking tweaks, the gaming preset and the restore of a recorded
//    power-setting index change plans and settings this way;
//  - the power-management functions of the power-policy seam (query_active_scheme,
//    read_ac_power_index, write_ac_power_index, reactivate_scheme_if_active,
//    check_power_setting_supported): only the power-setting table tweaks use them;
//  - the registry, where Windows keeps a plan's own override of one setting (read_power_override).
// All are synchronous and hold no lock of their own: the tweaks that call them hold the rollback
// store's lock for the whole apply or rollback.
//
// Plan, subgroup and setting GUIDs are carried as text, 8-4-4-4-12 hexadecimal digits without
// braces; comparisons of plans ignore ASCII case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/power_tweak_table.h"
#include "common/result.h"
#include "platform/power_policy.h"
#include "platform/registry.h"

namespace zintrel {

inline constexpr std::string_view kHighPerformanceScheme = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";

// Windows' per-plan overrides live under this key, then "<plan>\<subgroup>\<setting>" (HKLM).
inline constexpr std::string_view kPowerSchemesKey =
    "SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes\\";

// A plan's own values of one setting; absent where the plan inherits the setting's default.
struct PowerOverride {
  std::optional<std::uint32_t> ac_index;  // ACSettingIndex, on mains power
  std::optional<std::uint32_t> dc_index;  // DCSettingIndex, on battery
  friend bool operator==(const PowerOverride&, const PowerOverride&) = default;
};

// --- powercfg ---

// Runs powercfg as the system tool runner runs every tool (the system folder's executable, the
// fixed environment, no console window, no time-out) with `arguments` in order, and gives its
// standard output decoded as UTF-8 (invalid sequences replaced), untrimmed. Errors: "could not
// run powercfg: " and the runner's error; for a non-zero exit code "powercfg returned an error: "
// and its standard error, decoded the same way.
[[nodiscard]] Result<std::string> run_powercfg(const std::vector<std::string>& arguments);

// The active plan's GUID as `powercfg /getactivescheme` prints it: the first white-space
// separated word of five "-"-separated groups of 8, 4, 4, 4 and 12 ASCII hexadecimal digits, in
// its own letter case. Errors: run_powercfg's, "could not read the active power plan".
[[nodiscard]] Result<std::string> active_power_scheme();
// The word-finding of active_power_scheme, on given output. Pure.
[[nodiscard]] Result<std::string> find_power_scheme_guid(std::string_view output);

// Whether two plan GUID texts are the same plan: equal length, ASCII case ignored.
bool is_same_scheme(std::string_view a, std::string_view b);

// Runs powercfg "/setactive" `scheme`, then requires active_power_scheme to be that plan, else
// fails with `unverified` (the caller's text). The errors of both calls unchanged.
[[nodiscard]] Status activate_power_scheme_verified(std::string_view scheme,
                                                    std::string_view unverified);

// Runs powercfg `index_switch` ("/setacvalueindex" or "/setdcvalueindex") with the plan, subgroup
// and setting GUIDs and `value`. run_powercfg's errors.
[[nodiscard]] Status set_power_value_index(std::string_view index_switch, std::string_view plan,
                                           std::string_view subgroup, std::string_view setting,
                                           std::string_view value);

// Runs powercfg "/setactive" "scheme_current", so that a changed setting of the active plan takes
// effect. run_powercfg's errors.
[[nodiscard]] Status refresh_active_power_scheme();

// --- the registry ---

// "SYSTEM\CurrentControlSet\Control\Power\User\PowerSchemes\<plan>\<subgroup>\<setting>", each
// text as given.
std::string power_override_key(std::string_view plan, std::string_view subgroup,
                               std::string_view setting);

// The plan's ACSettingIndex and DCSettingIndex of the setting (HKLM): a missing key or value is
// an absent index; a text value fails with "expected a DWORD registry value"; other failures are
// the registry read's text.
[[nodiscard]] Result<PowerOverride> read_power_override(platform::Registry& registry,
                                                        std::string_view plan,
                                                        std::string_view subgroup,
                                                        std::string_view setting);
[[nodiscard]] Result<PowerOverride> read_power_override(std::string_view plan,
                                                        std::string_view subgroup,
                                                        std::string_view setting);

// --- the power-management functions ---

// "Invalid power policy GUID" for a text that is not a GUID (braces allowed), "Invalid GUID" for
// one that is but does not read as 32 hexadecimal digits (one in braces); else the structure.
[[nodiscard]] Result<platform::PowerGuid> parse_power_guid(std::string_view text);

// 0 is success; any other status fails with "Windows power policy error <status>; the setting
// may be unavailable or managed by an administrator".
[[nodiscard]] Status power_call_result(std::uint32_t status);

// The active plan from PowerGetActiveScheme, in lower case. Errors: power_call_result's text,
// "Windows did not return a power scheme".
[[nodiscard]] Result<std::string> query_active_scheme(platform::PowerPolicy& policy);

// The setting's AC value index in the plan (the plan's own or the inherited one). The three
// GUIDs (plan, the row's subgroup and setting) are parsed in that order, the first failure
// returned; a value above the row's upper bound fails with "Windows returned an unsupported
// policy value".
[[nodiscard]] Result<std::uint32_t> read_ac_power_index(platform::PowerPolicy& policy,
                                                        std::string_view plan,
                                                        const PowerTweak& row);

// Writes the AC value index and reads it back. Before writing: the GUIDs parsed; the plan's key
// under kPowerSchemesKey opened for reading with the system's registry, else "The original power
// plan no longer exists; recovery data was retained"; a value above the row's bound refused with
// "Power policy is outside its allowed range". After: read_ac_power_index's errors, and "Windows
// did not retain the requested power policy" for another value.
[[nodiscard]] Status write_ac_power_index(platform::PowerPolicy& policy, std::string_view plan,
                                          const PowerTweak& row, std::uint32_t value);

// Sets the plan active again when it is the active one, so that a changed setting takes effect;
// otherwise calls nothing but PowerGetActiveScheme.
[[nodiscard]] Status reactivate_scheme_if_active(platform::PowerPolicy& policy,
                                                 std::string_view plan);

// What a power-table tweak checks before it records anything: for a row that needs efficiency
// classes, a processor whose CPU sets have at least two ("This setting requires a CPU with
// different efficiency classes. No settings were changed.", or one of the texts of a CPU-set
// list that cannot be read: "CPU scheduling topology could not be read", "CPU scheduling
// topology changed; try again", "Incomplete CPU topology", "Invalid CPU topology record"); then,
// for every row, an AC value index that reads within the row's bound (read_ac_power_index's
// texts). Rows without the flag never ask for the CPU sets.
[[nodiscard]] Status check_power_setting_supported(platform::PowerPolicy& policy,
                                                   std::string_view plan, const PowerTweak& row);

}  // namespace zintrel
