// Seam for the figures of this PC that the system monitor, the profile and the core-die aligner
// read: the logical processors and their busy time, their caches, the physical cores, the
// physical memory, the time since start, Windows' list of all processes and the emptying of one
// process's working set. The readings are
// raw; the collector of the system monitor keeps and combines them.
//
// An interface, so that a test can put a source of its own in front of the system's (one that
// fails, or whose memory grows during a trim).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zintrel::platform {

// Time the processors spent since Windows started, summed over all logical processors, in the
// same unit: idle, and everything (idle included).
struct ProcessorTimes {
  std::uint64_t idle = 0;
  std::uint64_t total = 0;
};

// Windows' global memory status; both 0 when it cannot be read.
struct PhysicalMemory {
  std::uint64_t total_bytes = 0;
  std::uint64_t available_bytes = 0;
};

// One process of Windows' list of all processes.
struct ListedProcess {
  std::uint32_t id = 0;
  // As the list gives it (invalid UTF-16 replaced); nullopt when the list gives no image name,
  // which is something else than an empty one.
  std::optional<std::string> image_name;
  std::uint64_t working_set_bytes = 0;
  // The executable's full path as a Windows path text (UTF-8); nullopt when it cannot be had.
  std::optional<std::string> image_path;
  // When the process started, whole seconds since 1970, constant for its life; 0 when unknown.
  std::uint64_t start_time = 0;
  // Kernel plus user time the process has used, in the unit of ProcessorTimes.
  std::uint64_t cpu_time = 0;
};

struct ProcessorInfoAnswer {
  bool succeeded = false;             // what the call returned
  std::uint32_t returned_length = 0;  // the length it reported, needed or written
};

// The SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX records of RelationCache as Windows lays them out
// (64-bit): Relationship (u32) and Size (u32), then the CACHE_RELATIONSHIP: Level (u8) at offset
// 8, CacheSize (u32) at 12, and its single GROUP_AFFINITY's Mask (u64) at 40 and Group (u16) at
// 48.
inline constexpr std::uint32_t kRelationCache = 2;
inline constexpr std::uint32_t kCacheRecordSize = 56;
inline constexpr std::size_t kCacheRecordSizeOffset = 4;
inline constexpr std::size_t kCacheLevelOffset = 8;
inline constexpr std::size_t kCacheSizeOffset = 12;
inline constexpr std::size_t kCacheMaskOffset = 40;
inline constexpr std::size_t kCacheGroupOffset = 48;

enum class TrimOutcome {
  trimmed,      // the working set was emptied
  not_opened,   // the process could not be opened for it
  not_trimmed,  // opened, but Windows refused to empty it
};

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;

  // The brand text of each logical processor, in the system's order; empty when none is known.
  virtual std::vector<std::string> processor_brands() = 0;
  // nullopt when the times cannot be read.
  virtual std::optional<ProcessorTimes> processor_times() = 0;
  // nullopt when the system cannot tell.
  virtual std::optional<std::uint64_t> physical_core_count() = 0;
  virtual PhysicalMemory physical_memory() = 0;
  // Milliseconds since Windows started, 64 bits.
  virtual std::uint64_t tick_count_ms() = 0;
  // Every process Windows lists, the idle and System processes included, with the executable's
  // path and start time where the process can be queried for them; empty when the list cannot
  // be read.
  virtual std::vector<ListedProcess> list_processes() = 0;
  // Opens process `id` for querying and setting quotas (not inheritable) and empties its working
  // set.
  virtual TrimOutcome empty_working_set(std::uint32_t id) = 0;
  // GetLogicalProcessorInformationEx for RelationCache into `buffer`; an empty span passes no
  // buffer, to learn the length needed.
  virtual ProcessorInfoAnswer cache_information(std::span<std::uint8_t> buffer) = 0;
};

// The system's (the simulated PC's on Linux). Lives for the whole process.
SystemInfo& system_info();

}  // namespace zintrel::platform
