// What a health measurement reads from this PC itself, beside the system profile and the live
// statistics: the catalogue tweaks whose registry value is in effect, the four Windows security
// and maintenance settings, and the startup load.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "health/health_report.h"
#include "platform/registry.h"

namespace zintrel {

// The keys and values the settings are read from, all under HKEY_LOCAL_MACHINE.
inline constexpr std::string_view kDefenderKey =
    "SOFTWARE\\Microsoft\\Windows Defender\\Real-Time Protection";
inline constexpr std::string_view kDefenderValue = "DisableRealtimeMonitoring";
inline constexpr std::string_view kUacKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
inline constexpr std::string_view kUacValue = "EnableLUA";
inline constexpr std::string_view kSmartScreenKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer";
inline constexpr std::string_view kSmartScreenValue = "SmartScreenEnabled";
inline constexpr std::string_view kSystemRestoreKey =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore";
inline constexpr std::string_view kSystemRestoreValue = "RPSessionInterval";

// The value under HKEY_LOCAL_MACHINE as a 32-bit number (REG_DWORD, or REG_DWORD_BIG_ENDIAN
// swapped, of exactly 4 bytes); nullopt for a key or value that cannot be read or another type.
std::optional<std::uint32_t> read_hklm_dword(platform::Registry& registry, std::string_view path,
                                             std::string_view name);

// Fills the four settings. A key that cannot be opened leaves its setting unknown. Defender and
// SmartScreen count as on when the value is missing or of another type; User Account Control
// and System Restore are unknown then. Only the text "Off" exactly turns SmartScreen off.
void probe_security_settings(platform::Registry& registry, HealthInputs& inputs);

// The ids of the registry-table tweaks whose value currently holds the value the tweak sets,
// whoever set it. A missing value, one of another type and a reader error all mean not in effect.
std::unordered_set<std::string> effective_catalog_tweaks(platform::Registry& registry);

// The enabled startup items, orphaned ones included.
std::uint64_t count_enabled_startup_items();

}  // namespace zintrel
