// Power-policy seam: the Windows power-management functions the power-setting tweaks call
// (PowerGetActiveScheme, PowerReadACValueIndex, PowerWriteACValueIndex, PowerSetActiveScheme),
// the CPU-set list of GetSystemCpuSetInformation, and the processors' clocks of
// CallNtPowerInformation with the logical-processor count it needs, in Windows terms: GUID
// structures, and the status each power function returns (0 for success, else a Windows error
// code), so that callers word every failure themselves.
//
// The program reaches these functions only through a `PowerPolicy`, so that tests can put their
// own in front of the system's (a write that reads back once and then reverts, a call counter).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/guid.h"

namespace zintrel::platform {

// Power schemes, subgroups and settings are named by GUIDs.
using PowerGuid = Guid;

// The 36-character text form: lower-case, zero-padded groups of 8, 4, 4, 4 and 12 digits.
std::string power_guid_text(const PowerGuid& guid);

// The standard mapping from text: every "-" removed, the rest must be exactly 32 hexadecimal
// digits (either case), read as one 128-bit number, most significant digit first. nullopt
// otherwise (braces included).
std::optional<PowerGuid> power_guid_from_hex(std::string_view text);

struct ActiveSchemeAnswer {
  std::uint32_t status = 0;
  std::optional<PowerGuid> scheme;  // Windows may give none even with status 0
};

struct PowerIndexAnswer {
  std::uint32_t status = 0;
  std::uint32_t value = 0;  // only with status 0
};

struct CpuSetAnswer {
  bool succeeded = false;             // what the call returned
  std::uint32_t returned_length = 0;  // its ReturnedLength
};

// The SYSTEM_CPU_SET_INFORMATION records as Windows lays them out: each starts with its Size
// (u32) and Type (u32, 0 for a CPU set); a CPU set's EfficiencyClass is the byte at offset 18.
inline constexpr std::uint32_t kCpuSetRecordSize = 32;
inline constexpr std::size_t kCpuSetEfficiencyClassOffset = 18;

// The PROCESSOR_POWER_INFORMATION records of CallNtPowerInformation's ProcessorInformation
// level (11), one per logical processor: six u32 fields, Number, MaxMhz, CurrentMhz, MhzLimit,
// MaxIdleState, CurrentIdleState.
inline constexpr std::uint32_t kProcessorInformationLevel = 11;
inline constexpr std::uint32_t kProcessorPowerRecordSize = 24;
inline constexpr std::size_t kProcessorMaxMhzOffset = 4;
inline constexpr std::size_t kProcessorCurrentMhzOffset = 8;

class PowerPolicy {
 public:
  virtual ~PowerPolicy() = default;

  // PowerGetActiveScheme with no root key; the memory Windows allocated for the GUID is freed
  // before this returns.
  virtual ActiveSchemeAnswer get_active_scheme() = 0;
  // PowerReadACValueIndex with no root key.
  virtual PowerIndexAnswer read_ac_value_index(const PowerGuid& scheme, const PowerGuid& subgroup,
                                               const PowerGuid& setting) = 0;
  // PowerWriteACValueIndex with no root key; gives the status.
  virtual std::uint32_t write_ac_value_index(const PowerGuid& scheme, const PowerGuid& subgroup,
                                             const PowerGuid& setting, std::uint32_t value) = 0;
  // PowerSetActiveScheme with no root key; gives the status.
  virtual std::uint32_t set_active_scheme(const PowerGuid& scheme) = 0;
  // GetSystemCpuSetInformation for the whole system (no process, no flags) into `buffer`; an
  // empty span passes no buffer, to learn the length needed. Where Windows lacks the function,
  // the call fails with a length of 0.
  virtual CpuSetAnswer get_system_cpu_set_information(std::span<std::uint8_t> buffer) = 0;
  // GetSystemInfo's dwNumberOfProcessors.
  virtual std::uint32_t logical_processor_count() = 0;
  // CallNtPowerInformation at the ProcessorInformation level with no input and `buffer` as the
  // output; gives the NTSTATUS (0 for success). Where Windows lacks the function, the status is
  // ERROR_PROC_NOT_FOUND's (or the error of loading powrprof.dll).
  virtual std::uint32_t processor_power_information(std::span<std::uint8_t> buffer) = 0;
};

// The power policy of this machine (the simulated PC's on Linux). Lives for the whole process.
PowerPolicy& system_power_policy();

}  // namespace zintrel::platform
