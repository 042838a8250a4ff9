// The simulated PC's power configuration. As on Windows, it lives in the registry (HKLM):
//
//   SYSTEM\CurrentControlSet\Control\Power\User\PowerSchemes
//       ActivePowerScheme (REG_SZ)            the active plan's GUID text
//       <plan>\FriendlyName (REG_SZ)          the plan's name, as powercfg prints it
//       <plan>\<subgroup>\<setting>           the plan's own override: ACSettingIndex and
//                                             DCSettingIndex (REG_DWORD), each optional
//   SYSTEM\CurrentControlSet\Control\Power\PowerSettings\<subgroup>\<setting>
//       DefaultPowerSchemeValues\<plan>       the setting's default in that plan: ACSettingIndex
//                                             and DCSettingIndex
//
// A setting's value index is the plan's override where there is one, else its default. The
// state file "power" holds what the registry does not:
//
//   power.json  {"settings_stick": true,      false: writes of value indexes report success and
//                                             change nothing
//                "plan_changes_stick": true,  false: activating a plan reports success and
//                                             changes nothing
//                "cpu_sets": {"efficiency_classes": [<class of each logical processor>, ...],
//                             "buffer": "windows"},
//                "processor_power": {"status": 0,          CallNtPowerInformation's status
//                                    "max_mhz": 4700,      each processor's MaxMhz
//                                    "current_mhz": 3600}} each processor's CurrentMhz
//
// The logical processors are those of the CPU sets, one per efficiency class listed. Each MHz
// figure is one number for every processor or a list of one per processor (missing ones 0). A
// buffer too small for the processors is refused with STATUS_BUFFER_TOO_SMALL, as on Windows.
//
// The CPU sets' "buffer" says how GetSystemCpuSetInformation answers: "windows" (records in
// Windows' layout), "empty" (a length of 0), "oversized" (a length past 1 MiB), "changing" (the
// second call needs more than the first said), "failing" (the second call fails),
// "trailing_bytes" (4 bytes after the last record), "short_record" (a record whose Size is below
// 32), "overlong_record" (the last record's Size reaches past the end).
//
// The power-policy seam and the simulated powercfg both work through the functions below, on the
// PC of ZINTREL_SIM_ROOT. Their errors are Windows codes: 2 for a plan or setting that does not
// exist, 13 for a value of the wrong form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_write.h"
#include "common/system_error.h"

namespace zintrel::platform::sim {

inline constexpr char kPowerState[] = "power";

inline constexpr char kBalancedScheme[] = "381b4222-f694-41f0-9685-ff5bb260df2e";
inline constexpr char kHighPerformanceScheme[] = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
inline constexpr char kPowerSaverScheme[] = "a1841308-3541-4fab-bc81-f71556f20b4a";

inline constexpr char kPowerSchemesKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes";
inline constexpr char kPowerSettingsKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Power\\PowerSettings";

// The default "power" state: writes and plan changes stick, and a hybrid processor of eight
// performance threads (class 1) and four efficiency cores (class 0) in Windows' layout, each
// rated 4700 MHz and running at 3600.
Json default_power_state();

// Adds the three standard plans (Balanced active), and the defaults of the settings the program
// changes, to a hive in the registry's file form (keys on the way are found or created). No plan
// has overrides of its own.
void add_default_power_keys(Json& hklm);

enum class PowerSide { ac, dc };

// The ActivePowerScheme value as stored, or nullopt when there is none.
[[nodiscard]] SysResult<std::optional<std::string>> active_scheme_text();

// The plan's FriendlyName, or "" when it has none; code 2 when the plan does not exist.
[[nodiscard]] SysResult<std::string> scheme_friendly_name(std::string_view plan);

// Makes the existing plan the active one (stored in lower case).
[[nodiscard]] SysStatus activate_scheme(std::string_view plan);

// The plan's override of the setting, else the setting's default for the plan.
[[nodiscard]] SysResult<std::uint32_t> read_value_index(std::string_view plan,
                                                        std::string_view subgroup,
                                                        std::string_view setting, PowerSide side);

// Sets the plan's override; the plan and the setting must exist.
[[nodiscard]] SysStatus write_value_index(std::string_view plan, std::string_view subgroup,
                                          std::string_view setting, PowerSide side,
                                          std::uint32_t value);

// The "power" state file.
[[nodiscard]] SysResult<Json> power_state();

}  // namespace zintrel::platform::sim
