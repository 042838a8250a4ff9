// The system profile: what this PC is (Windows name and build, processor, graphics adapter,
// memory, system disk, form factor and the active power plan). Detected once per process, without
// the state's lock, and kept in SystemProfileState; every later request gets a copy whose power
// plan is read anew. Detection never fails: a source that cannot be read leaves its fields null
// or "unknown".
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_write.h"
#include "common/poisonable_lock.h"
#include "common/result.h"
#include "platform/registry.h"
#include "platform/system_info.h"

namespace zintrel {

enum class SystemDiskKind { hdd, ssd, nvme, unknown };
enum class FormFactor { desktop, laptop, unknown };

struct SystemProfile {
  std::optional<std::string> windows_version;  // "Windows 10 22H2"
  std::optional<std::string> windows_build;    // "19045.4894"
  std::optional<std::string> cpu;
  std::optional<std::uint64_t> cpu_physical_cores;
  std::optional<std::uint64_t> cpu_logical_cores;
  std::optional<std::string> gpu;
  std::optional<std::uint64_t> ram_total_bytes;
  SystemDiskKind system_disk = SystemDiskKind::unknown;
  FormFactor form_factor = FormFactor::unknown;
  std::optional<std::string> power_plan_guid;  // as Windows prints it, its case kept
  std::optional<std::string> power_plan;       // one of the four built-in plans' names
  friend bool operator==(const SystemProfile&, const SystemProfile&) = default;
};

// Empty at start-up; filled by the first detection that finishes, replaced only by another
// detection that raced it.
struct SystemProfileState {
  PoisonableLock<std::optional<SystemProfile>> guarded;
};

inline constexpr std::string_view kProfileStatePoisoned = "profile state is poisoned";

// How long the disk and chassis script may run before both fields stay "unknown".
inline constexpr std::chrono::seconds kProfileScriptLimit{30};

// A copy of the stored profile with its power plan read again (under the lock), or a profile
// detected now (without it) and stored. kProfileStatePoisoned when the lock is poisoned.
[[nodiscard]] Result<SystemProfile> system_profile_get_or_detect(SystemProfileState& state);

// Gathers a complete profile from Windows; cannot fail.
SystemProfile detect_system_profile();

// Reads the active plan into `profile`'s two plan fields; leaves both as they were when it
// cannot be read.
void refresh_power_plan(SystemProfile& profile);

Json serialize_system_profile(const SystemProfile& profile);

// --- The pieces of detection, each on its own source ---------------------------------------

// The Windows name, release and build from HKLM's CurrentVersion key; both stay null when the key
// cannot be opened.
void read_windows_identity(platform::Registry& registry, SystemProfile& profile);
// The processor and memory fields from a fresh collector over `source`.
void read_processor_and_memory(platform::SystemInfo& source, SystemProfile& profile);
// The main display adapter's description: of the all-digit subkeys of the display class, the
// first with the strictly largest memory. An entry that cannot be enumerated is passed over.
std::optional<std::string> read_main_display_adapter(platform::Registry& registry);

// The PowerShell script that prints the system disk's media and bus type and the chassis type.
extern const std::string_view kSystemProfileScript;
// The script's output read into `profile`'s disk and form-factor fields ("unknown" for anything
// but one JSON object whose members are integers).
void read_profile_script_output(std::string_view stdout_bytes, SystemProfile& profile);

SystemDiskKind system_disk_kind(std::optional<std::int64_t> media, std::optional<std::int64_t> bus);
FormFactor form_factor_of_chassis(std::optional<std::int64_t> chassis);
// The name of a built-in plan (GUID compared after ASCII lower-casing), or nullopt.
std::optional<std::string> built_in_power_plan_name(std::string_view guid);

}  // namespace zintrel
