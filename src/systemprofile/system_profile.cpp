/*
 * Gathers a description of the machine from several sources and caches it. Registry reads give the
 * Windows identity and the main display adapter, the system collector gives processor and memory,
 * and active_power_scheme gives the plan. A time-limited PowerShell script gives the system disk
 * kind and form factor, and each source that fails only leaves its fields unset.
 * system_profile_get_or_detect keeps one detected profile in the guarded state and refreshes only
 * the power plan of the copy it returns, while serialize_system_profile writes every field, null
 * where unknown.
 */
#include "systemprofile/system_profile.h"

#include <array>
#include <utility>

#include "common/json.h"
#include "common/json_read.h"
#include "common/text.h"
#include "common/utf.h"
#include "registry/registry_reading.h"
#include "special_tweaks/power_access.h"
#include "sysmon/system_collector.h"
#include "sysmon/windows_build.h"
#include "system_tools/bounded_run.h"
#include "system_tools/powershell.h"

namespace zintrel {
namespace {

constexpr char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr char kDisplayClassKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";

struct BuiltInPlan {
  std::string_view guid;
  std::string_view name;
};
// Compared by built_in_power_plan_name against a lowercased GUID, so these entries must stay
// lowercase.
constexpr std::array kBuiltInPlans{
    BuiltInPlan{"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c", "High performance"},
    BuiltInPlan{"381b4222-f694-41f0-9685-ff5bb260df2e", "Balanced"},
    BuiltInPlan{"a1841308-3541-4fab-bc81-f71556f20b4a", "Power saver"},
    BuiltInPlan{"e9a42b02-d5df-448d-aa00-03f14749eb61", "Ultimate performance"},
};

// Indexed by the enum's value in serialize_system_profile, so their order must follow
// SystemDiskKind's and FormFactor's.
constexpr std::array<std::string_view, 4> kDiskKindTexts{"hdd", "ssd", "nvme", "unknown"};
constexpr std::array<std::string_view, 3> kFormFactorTexts{"desktop", "laptop", "unknown"};

// An empty name is not all digits, so the display loop passes over it.
bool all_ascii_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

template <class T>
Json optional_json(const std::optional<T>& value) {
  return value ? Json(*value) : Json();
}

// A member that is a JSON integer in the signed 64-bit range; anything else counts as absent.
std::optional<std::int64_t> integer_member(const JsonValue& object, std::string_view key) {
  // The script prints null for a value it could not find; that arrives here as a non-integer kind
  // and so reads as absent.
  const JsonValue* member = script_member(object, key);
  if (member == nullptr) return std::nullopt;
  if (member->kind() == JsonKind::integer) return member->as_int();
  if (member->kind() == JsonKind::unsigned_integer &&
      member->as_unsigned() <= static_cast<std::uint64_t>(INT64_MAX)) {
    return static_cast<std::int64_t>(member->as_unsigned());
  }
  return std::nullopt;
}

}  // namespace

// Runs with errors silenced, so a failed CIM query leaves a variable $null instead of stopping the
// script. It finds the partition carrying the system drive's letter, then that partition's
// physical disk by disk number, then the first chassis type of the first enclosure. It ends by
// printing one compressed object with media, bus and chassis, any of which may be null.
const std::string_view kSystemProfileScript =
    "\n"
    "$ErrorActionPreference = 'SilentlyContinue'\n"
    "$letter = $env:SystemDrive.TrimEnd(':')\n"
    "$media = $null; $bus = $null\n"
    "$part = Get-CimInstance -Namespace root\\Microsoft\\Windows\\Storage -ClassName "
    "MSFT_Partition |\n"
    "        Where-Object { $_.DriveLetter -eq $letter } | Select-Object -First 1\n"
    "if ($part -ne $null) {\n"
    "  $pd = Get-CimInstance -Namespace root\\Microsoft\\Windows\\Storage -ClassName "
    "MSFT_PhysicalDisk |\n"
    "        Where-Object { $_.DeviceId -eq [string]$part.DiskNumber } | Select-Object -First 1\n"
    "  if ($pd -ne $null) { $media = [int]$pd.MediaType; $bus = [int]$pd.BusType }\n"
    "}\n"
    "$chassis = $null\n"
    "$enc = Get-CimInstance Win32_SystemEnclosure | Select-Object -First 1\n"
    "if ($enc -ne $null -and $enc.ChassisTypes.Count -gt 0) { $chassis = "
    "[int]$enc.ChassisTypes[0] }\n"
    "[pscustomobject]@{ media = $media; bus = $bus; chassis = $chassis } | ConvertTo-Json "
    "-Compress\n";

SystemDiskKind system_disk_kind(std::optional<std::int64_t> media,
                                std::optional<std::int64_t> bus) {
  // Bus is checked before media, so a disk reporting media 4 and bus 17 counts as nvme; a missing
  // value compares unequal and falls through to unknown.
  if (bus == 17) return SystemDiskKind::nvme;
  if (media == 3) return SystemDiskKind::hdd;
  if (media == 4) return SystemDiskKind::ssd;
  return SystemDiskKind::unknown;
}

FormFactor form_factor_of_chassis(std::optional<std::int64_t> chassis) {
  if (!chassis) return FormFactor::unknown;
  const std::int64_t c = *chassis;
  // Example: chassis 10 lies in 8..11 and gives laptop, 15 gives desktop, and 12 matches no range
  // and gives unknown.
  if ((c >= 3 && c <= 7) || c == 15 || c == 16) return FormFactor::desktop;
  if ((c >= 8 && c <= 11) || c == 14 || (c >= 30 && c <= 32)) return FormFactor::laptop;
  return FormFactor::unknown;
}

std::optional<std::string> built_in_power_plan_name(std::string_view guid) {
  // Anything but 36 characters names no plan here; case is folded, so "381B4222-..." still gives
  // Balanced.
  if (guid.size() != 36) return std::nullopt;
  std::string lower(guid);
  for (char& c : lower) c = ascii_to_lower(c);
  for (const BuiltInPlan& plan : kBuiltInPlans) {
    if (lower == plan.guid) return std::string(plan.name);
  }
  return std::nullopt;
}

void read_windows_identity(platform::Registry& registry, SystemProfile& profile) {
  auto key = registry.open_key(platform::RegistryHive::local_machine, kCurrentVersionKey,
                               platform::RegistryAccess::read);
  // Without the key, every identity field stays unset.
  if (!key.ok()) return;
  const std::optional<std::string> build = read_registry_text(**key, "CurrentBuildNumber");
  const std::optional<std::uint32_t> revision = read_registry_dword(**key, "UBR");
  if (build) {
    // Example: build "22631" with UBR 3007 gives "22631.3007"; without UBR it is just "22631".
    profile.windows_build = revision ? *build + "." + std::to_string(*revision) : *build;
  }
  std::optional<std::string> name;
  if (build && !build->empty()) {
    if (const auto number = parse_windows_build_number(*build)) {
      name = *number >= kFirstWindows11Build ? "Windows 11" : "Windows 10";
    }
  }
  std::optional<std::string> release = read_registry_text(**key, "DisplayVersion");
  if (!release) release = read_registry_text(**key, "ReleaseId");
  // A build that does not parse gives no name, and without a name windows_version stays unset even
  // when a release was read.
  if (name) profile.windows_version = release ? *name + " " + *release : *name;
}

void read_processor_and_memory(platform::SystemInfo& source, SystemProfile& profile) {
  SystemCollector collector(source);
  collector.refresh_memory();
  collector.refresh_cpu();
  // A total of 0 is taken as unknown and leaves the field unset.
  if (collector.total_memory() != 0) profile.ram_total_bytes = collector.total_memory();
  const std::vector<std::string>& brands = collector.processor_brands();
  if (!brands.empty()) {
    const std::string_view brand = trim_ascii_whitespace(brands.front());
    if (!brand.empty()) profile.cpu = std::string(brand);
    // The number of brand entries is reported as the logical core count, and only the first brand,
    // trimmed, as the processor.
    profile.cpu_logical_cores = brands.size();
  }
  profile.cpu_physical_cores = collector.physical_core_count();
}

std::optional<std::string> read_main_display_adapter(platform::Registry& registry) {
  auto key = registry.open_key(platform::RegistryHive::local_machine, kDisplayClassKey,
                               platform::RegistryAccess::read);
  if (!key.ok()) return std::nullopt;
  auto subkeys = (*key)->subkey_entries();
  if (!subkeys.ok()) return std::nullopt;
  std::optional<std::string> chosen;
  std::uint64_t chosen_memory = 0;
  for (const SysResult<std::string>& entry : *subkeys) {
    // An entry that cannot be read is passed over, one whose name is not valid UTF-16 too (such
    // a name is no run of digits); the others still count.
    if (!entry.ok()) continue;
    const std::string& name = *entry;
    if (!all_ascii_digits(name)) continue;
    auto adapter = registry.open_key(platform::RegistryHive::local_machine,
                                     std::string(kDisplayClassKey) + "\\" + name,
                                     platform::RegistryAccess::read);
    if (!adapter.ok()) continue;
    const std::optional<std::string> description = read_registry_text(**adapter, "DriverDesc");
    if (!description) continue;
    const std::string_view trimmed = trim_ascii_whitespace(*description);
    if (trimmed.empty()) continue;
    // A missing memory size counts as 0. The adapter with the largest size wins, and on a tie the
    // one read first stays, so with no sizes at all the first adapter with a description is
    // chosen.
    const std::uint64_t memory =
        read_registry_qword(**adapter, "HardwareInformation.qwMemorySize").value_or(0);
    if (!chosen || memory > chosen_memory) {
      chosen = std::string(trimmed);
      chosen_memory = memory;
    }
  }
  return chosen;
}

void read_profile_script_output(std::string_view stdout_bytes, SystemProfile& profile) {
  // UTF-8 as printed, each invalid sequence replaced; a NUL byte is kept and fails the parse.
  const std::string text = utf8_lossy_per_sequence(stdout_bytes);
  // White space around the JSON, such as the line end PowerShell prints, is trimmed first; a parse
  // failure leaves disk and form factor as they were.
  JsonResult<JsonValue> value = parse_json(trim_ascii_whitespace(text));
  if (!value.ok()) return;
  profile.system_disk =
      system_disk_kind(integer_member(*value, "media"), integer_member(*value, "bus"));
  profile.form_factor = form_factor_of_chassis(integer_member(*value, "chassis"));
}

void refresh_power_plan(SystemProfile& profile) {
  Result<std::string> guid = active_power_scheme();
  if (!guid.ok()) return;
  // The name is looked up before the GUID is moved into the profile; a GUID that is no built-in
  // plan sets power_plan to nullopt.
  profile.power_plan = built_in_power_plan_name(*guid);
  profile.power_plan_guid = std::move(*guid);
}

SystemProfile detect_system_profile() {
  SystemProfile profile;
  read_windows_identity(platform::system_registry(), profile);
  read_processor_and_memory(platform::system_info(), profile);
  profile.gpu = read_main_display_adapter(platform::system_registry());
  refresh_power_plan(profile);
  // Bounded, so that a PowerShell that hangs holds no request: it leaves both fields unknown.
  auto output = system_tool_output_within("powershell", powershell_arguments(kSystemProfileScript),
                                          kProfileScriptLimit);
  if (output.ok()) read_profile_script_output(output->stdout_bytes, profile);
  return profile;
}

Result<SystemProfile> system_profile_get_or_detect(SystemProfileState& state) {
  {
    auto locked = state.guarded.lock();
    // A poisoned lock fails the request with kProfileStatePoisoned instead of reading the state.
    if (!locked) return Fail(std::string(kProfileStatePoisoned));
    const std::optional<SystemProfile>& stored = **locked;
    if (stored) {
      // The stored profile keeps the plan of its detection; only the copy follows a switch.
      SystemProfile copy = *stored;
      refresh_power_plan(copy);
      return copy;
    }
  }
  // Detection takes seconds; the lock is not held meanwhile, so two first requests may both
  // detect, and the one that stores last stays.
  SystemProfile detected = detect_system_profile();
  auto locked = state.guarded.lock();
  // The state is locked again to store the detection; a poisoned lock now fails the request even
  // though detection finished.
  if (!locked) return Fail(std::string(kProfileStatePoisoned));
  **locked = detected;
  return detected;
}

// Every key is always written: unknown optional fields become JSON null, while disk kind and form
// factor always become a text.
Json serialize_system_profile(const SystemProfile& profile) {
  Json out = Json::object();
  out["windows_version"] = optional_json(profile.windows_version);
  out["windows_build"] = optional_json(profile.windows_build);
  out["cpu"] = optional_json(profile.cpu);
  out["cpu_physical_cores"] = optional_json(profile.cpu_physical_cores);
  out["cpu_logical_cores"] = optional_json(profile.cpu_logical_cores);
  out["gpu"] = optional_json(profile.gpu);
  out["ram_total_bytes"] = optional_json(profile.ram_total_bytes);
  out["system_disk"] = kDiskKindTexts[static_cast<std::size_t>(profile.system_disk)];
  out["form_factor"] = kFormFactorTexts[static_cast<std::size_t>(profile.form_factor)];
  out["power_plan_guid"] = optional_json(profile.power_plan_guid);
  out["power_plan"] = optional_json(profile.power_plan);
  return out;
}

}  // namespace zintrel
