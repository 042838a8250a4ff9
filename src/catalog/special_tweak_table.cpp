// The rows of the tweaks with their own logic. Every text is shown to the user exactly as written
// here; descriptions contain em dashes (U+2014, written literally as UTF-8) and double quotes.
#include "catalog/special_tweak_table.h"

#include <array>
#include <cstddef>
#include <string>

#include "catalog/processor_power_settings.h"
#include "catalog/registry_group_table.h"
#include "registry/registry_access.h"

namespace zintrel {
namespace {

// Designated initializers fill each row in the struct's member order, and the numbered markers
// give each row's position in the full tweak list, after the 42 registry-table rows. The texts are
// string_views into literals, so the array is constant data with static storage, and the span
// handed out below never dangles.
constexpr std::array<SpecialTweak, 14> kRows{{
    // 43
    {.id = "power_plan_performance",
     .name = "High performance (power plan)",
     .description =
         "Switches to the Windows \"High performance\" power plan. Useful on desktops or when "
         "plugged in; restores the previous plan on rollback.",
     .category = TweakCategory::performance,
     .requires_admin = false},
    // 44
    {.id = "turbo_gaming",
     .name = "Turbo Gaming",
     .description =
         "Preset: disables Game DVR, switches the power plan to High performance, and optimizes "
         "CPU priority (requires administrator rights).",
     .category = TweakCategory::performance,
     .requires_admin = true},
    // 45
    {.id = "privacy_dns",
     .name = "Private DNS (Cloudflare)",
     .description =
         "Switches the active network adapter to privacy-focused DNS servers (1.1.1.1), stopping "
         "your provider from logging your DNS queries. It does not hide your IP address (that "
         "needs a VPN, see below).",
     .category = TweakCategory::privacy,
     .requires_admin = true},
    // 46
    {.id = "reduce_input_lag",
     .name = "Reduce input lag (mouse)",
     .description =
         "Turns off pointer acceleration (\"Enhance pointer precision\") for true 1:1 mouse "
         "movement, with no delay added by the system (HKCU, no elevation required).",
     .category = TweakCategory::gaming,
     .requires_admin = false},
    // 47
    {.id = "turbo_boost",
     .name = "CPU Turbo Boost",
     .description =
         "Sets boost mode to Aggressive on mains power and battery, and minimum processor state "
         "to 100% on mains power in the current power plan. Power use and heat may increase. "
         "CPU, firmware and thermal limits still apply; higher FPS is not guaranteed "
         "(administrator rights required).",
     .category = TweakCategory::gaming,
     .requires_admin = true},
    // 48
    {.id = "games_task_priority",
     .name = "Top priority for games (multimedia scheduler)",
     .description =
         "Tells the Windows multimedia scheduler (MMCSS) to treat games as the highest-priority "
         "processes on the system, ahead of any background task (HKLM, requires administrator "
         "rights).",
     .category = TweakCategory::gaming,
     .requires_admin = true},
    // 49
    {.id = "disable_core_parking",
     .name = "Disable core parking",
     .description =
         "Stops Windows parking idle CPU cores while plugged in, so a core does not have to be "
         "woken before it can service input or a sudden burst of work. Applied to the mains "
         "profile only — on battery, parking is what it is there for. The plan's previous value "
         "is recorded and restored exactly on rollback (requires administrator rights).",
     .category = TweakCategory::gaming,
     .requires_admin = true},
    // 50
    {.id = "reduce_keyboard_delay",
     .name = "Reduce input lag (keyboard)",
     .description =
         "Zeroes the delay before a held key starts repeating and maximizes its repeat rate, for "
         "a more immediate response in game (HKCU, no elevation required).",
     .category = TweakCategory::gaming,
     .requires_admin = false},
    // 51
    {.id = "network_latency",
     .name = "TCP acknowledgments and packet buffering",
     .description =
         "Sets TcpAckFrequency and TCPNoDelay to 1 on the first adapter Windows reports as Up. "
         "This targets TCP behavior; UDP traffic is unaffected. Windows and application support "
         "vary, so lower game latency is not guaranteed (HKLM, administrator rights required).",
     .category = TweakCategory::gaming,
     .requires_admin = true},
    // 52
    {.id = "tcp_congestion_bbr",
     .name = "Keep latency low when the line is busy (BBR2)",
     .description =
         "Windows uses CUBIC, which speeds up until a buffer somewhere overflows - which is why "
         "your ping climbs the moment someone else in the house starts a download. BBR2 measures "
         "the line's real bandwidth and round trip instead and paces traffic to fit, so the pipe "
         "fills without the queue filling. Microsoft ships BBR2 in Windows 11; this switches the "
         "Internet template over to it, and switches back to exactly what was there before "
         "(requires administrator rights).",
     .category = TweakCategory::gaming,
     .requires_admin = true},
    // 53
    {.id = "disable_activity_history",
     .name = "Disable activity history (Windows Timeline)",
     .description =
         "Stops Windows from recording, storing and sending Microsoft the history of the apps "
         "and documents you use, through system policy (HKLM, requires administrator rights).",
     .category = TweakCategory::privacy,
     .requires_admin = true},
    // 54
    {.id = "disable_typing_personalization",
     .name = "Stop Windows learning how you type",
     .description =
         "Windows builds a personal dictionary from what you type and handwrite — including in "
         "password managers, chat windows and search boxes — and syncs it to your Microsoft "
         "account to improve its suggestions. This turns off both the text and the handwriting "
         "collection (HKCU, no elevation required).",
     .category = TweakCategory::privacy,
     .requires_admin = false},
    // 55
    {.id = "classic_context_menu",
     .name = "Bring back the full right-click menu",
     .description =
         "Windows 11 hides most of the right-click menu behind \"Show more options\", turning "
         "one click into two for things you do all day. This restores the complete Windows 10 "
         "menu everywhere in File Explorer and on the desktop. Explorer restarts to apply it, so "
         "open windows will flicker once (HKCU, no elevation required).",
     .category = TweakCategory::ui,
     .requires_admin = false},
    // 56
    {.id = "disable_windows_search_service",
     .name = "Disable the indexing service (Windows Search)",
     .description =
         "Stops and disables the Windows file indexing service, cutting background disk activity "
         "- useful on small SSDs or while gaming. File search in the Start menu gets slower "
         "until you turn it back on (requires administrator rights).",
     .category = TweakCategory::maintenance,
     .requires_admin = true},
}};

// Evaluated at compile time. It compares every pair once (i < j), which is 91 comparisons for 14
// rows, and returns false at the first equal pair.
constexpr bool ids_unique() {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    for (std::size_t j = i + 1; j < kRows.size(); ++j) {
      if (kRows[i].id == kRows[j].id) return false;
    }
  }
  return true;
}
// A duplicate id stops the build, and that is what lets find_special_tweak treat its first match
// as the only one.
static_assert(ids_unique(), "two rows share an id");

// The scheme GUID passed to powercfg /setactive. It is one constant so that both tweaks that
// switch the plan list the same step.
constexpr std::string_view kHighPerformanceScheme = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";

// Copies both views into the owned strings of a Command, so the planned change does not refer back
// to the caller's views.
PlannedChange command(std::string_view program, std::string_view arguments) {
  return PlannedChange::Command{.program = std::string(program),
                                .arguments = std::string(arguments)};
}

// Yields program "powercfg" with arguments "/setactive " followed by the GUID above. Both
// power_plan_performance and turbo_gaming use it.
PlannedChange set_high_performance_plan() {
  return command("powercfg", "/setactive " + std::string(kHighPerformanceScheme));
}

// One change per value of the row, in the row's order.
std::vector<PlannedChange> registry_group_changes(const RegistryGroupTweak& row) {
  // Example: hive name HKCU and key path Software\X give HKCU\Software\X, the same key for every
  // value of the row.
  const std::string path =
      std::string(registry_hive_name(row.hive)) + "\\" + std::string(row.key_path);
  std::vector<PlannedChange> changes;
  // Each value of the row gets its own change under that key; a row with no values yields an empty
  // list.
  for (const RegistryGroupValue& value : row.values) {
    changes.push_back(registry_change(path, value.name, value.value));
  }
  return changes;
}

}  // namespace

// The array converts to a span over its 14 elements, with the same addresses on every call.
std::span<const SpecialTweak> special_tweak_table() { return kRows; }

// A linear search over the 14 rows using exact string_view equality; the uniqueness check above
// means at most one row can match.
const SpecialTweak* find_special_tweak(std::string_view id) {
  for (const SpecialTweak& row : kRows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// Builds the summary afresh on each call. The ids are tested in sequence, and the first match
// returns.
std::vector<PlannedChange> special_tweak_changes(std::string_view id) {
  // The group table is consulted before the fixed ids below, so an id found there returns its
  // row's values and never reaches the chain.
  if (const RegistryGroupTweak* row = find_registry_group_tweak(id)) {
    return registry_group_changes(*row);
  }
  if (id == "power_plan_performance") return {set_high_performance_plan()};
  // Three steps in this order: a HKCU DWORD set to 0, a HKLM DWORD set to 38 under
  // PriorityControl, then the same plan switch that power_plan_performance lists.
  if (id == "turbo_gaming") {
    return {
        registry_change_dword("HKCU\\System\\GameConfigStore", "GameDVR_Enabled", 0),
        registry_change_dword("HKLM\\SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
                              "Win32PrioritySeparation", 38),
        set_high_performance_plan(),
    };
  }
  // A single PowerShell call sets both servers at once; the comma-separated list gives their order
  // of preference.
  if (id == "privacy_dns") {
    return {command("powershell",
                    "Set-DnsClientServerAddress -InterfaceAlias <active adapter> -ServerAddresses "
                    "1.1.1.1,1.0.0.1")};
  }
  // The first call writes index 2 of the boost setting into the AC (mains) value of the current
  // scheme, using the subgroup and setting GUIDs from processor_power_settings. The second
  // re-activates the current scheme, the usual powercfg step for an edited value of the active
  // plan to take effect.
  if (id == "turbo_boost") {
    return {
        command("powercfg", "/setacvalueindex SCHEME_CURRENT " + std::string(kProcessorSubgroup) +
                                " " + std::string(kBoostModeSetting) + " 2"),
        command("powercfg", "/setactive SCHEME_CURRENT"),
    };
  }
  // Both DWORDs go under the same per-interface key, whose last component is a literal placeholder
  // for the adapter's GUID.
  if (id == "network_latency") {
    constexpr std::string_view kAdapter =
        "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\"
        "<active adapter GUID>";
    return {
        registry_change_dword(kAdapter, "TcpAckFrequency", 1),
        registry_change_dword(kAdapter, "TCPNoDelay", 1),
    };
  }
  // Writes an empty string to the default value of InprocServer32 under that CLSID in HKCU, then
  // lists the Explorer restart. The argument text carries a note for the user next to the taskkill
  // flags.
  if (id == "classic_context_menu") {
    return {
        registry_change_sz(
            "HKCU\\Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}\\"
            "InprocServer32",
            "(Default)", ""),
        command("taskkill", "/f /im explorer.exe   (Explorer is restarted right after)"),
    };
  }
  // Listed as a service change rather than a registry or command step: the service name, plus a
  // readable description of the action.
  if (id == "disable_windows_search_service") {
    return {PlannedChange::Service{.name = "WSearch", .action = "stopped, then set to Disabled"}};
  }
  // Every id not handled above ends here with an empty list, including tweaks that exist but list
  // no changes.
  return {};
}

}  // namespace zintrel
