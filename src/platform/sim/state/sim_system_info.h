// The simulated PC's processors, memory, time since start and process table, as one state file
// holds them. The system-information seam reads it, a working-set trim and a standby-list purge
// change it; tests write it to fix what a run sees.
//
//   system-info.json
//     {"processors": {
//        "brand": "...",              // every logical processor's brand text ("" for none)
//        "cim_name": "..." | null,    // optional: the name PowerShell's CIM query prints, the
//                                     // brand when absent; null fails the query
//        "cim_hang": <bool>,          // optional, false: true: that query never answers
//        "logical": <u32>,            // logical processors; 0 lists none
//        "physical_cores": <u32> | null,  // null: the system cannot tell
//        "load_percent": <number>,    // busy share of the time from now on, 0 to 100
//        "caches": [{"level": <u8>, "size_bytes": <u32>, "mask": <u64>, "group": <u16>}, ...],
//                                     // optional: the cache records in Windows' order; absent,
//                                     // one level-3 cache of 32 MiB over every logical processor
//        "cache_record_size": <u32>}, // optional: the Size written into every cache record, for
//                                     // damaged records (0, or past the end)
//      "memory": {"total_bytes": <u64>, "available_bytes": <u64>},
//      "uptime_ms": <u64>,            // the tick count every reading gives
//      "processes": [{
//        "id": <u32>,
//        "name": "a.exe" | null,      // null: Windows lists no image name
//        "working_set_bytes": <u64>,
//        "openable": <bool>,          // optional, true: false refuses the trim's open
//        "trimmable": <bool>,         // optional, true: false refuses the emptying
//        "image_path": "<Windows path>" | null,  // optional, null: the executable's full path
//        "start_time": <u64>,         // optional, 0: when it started, seconds since 1970
//        "priority_class": <u32>,     // optional, 0x20 (normal): what GetPriorityClass gives
//        "cpu_percent": <number>,     // optional, 0: CPU use in percent of one logical
//                                     // processor; its CPU time grows at that rate with the
//                                     // processors' busy time
//        "affinity_mask": <u64>,      // optional: its affinity; absent, every logical processor
//        "system_mask": <u64>,        // optional: the system's affinity mask, as just above
//        "affinity_refused": <bool>   // optional, false: true refuses a new affinity
//      }, ...],
//      "foreground_pid": <u32> | null,  // the process of the window in front (0: Windows does
//                                     // not tell; one not in the table cannot be opened);
//                                     // null or absent: no window is in front
//      "trim_growth_bytes": <u64>,    // memory in use grows by this with every process trimmed
//      "purge": {
//        "status": <u32> | null,      // what the purge call answers; null: 0 when the calling
//                                     // process is elevated, else 0xC0000061
//        "freed_bytes": <i64>}}       // a successful purge adds this to the available memory
//                                     // (negative: less is free afterwards), kept within 0 and
//                                     // the total
//
// A trimmed process's working set moves to the available memory (never above the total); the
// idle (0) and System (4) processes, and any marked so, cannot be opened: not to trim, not for a
// query of the image path and priority class, not for their affinity. An affinity outside the
// system mask is refused, as Windows does.
//
// Beside the table, the list holds the program's own processes while they run (the window
// application, its elevated instances, a test): each one that lists the processes, and each
// instance the consent prompt starts, is recorded with its real id and start time in
//
//   own-processes.json
//     {"processes": [{"id": <u32>, "start_time": <u64>, "name": "...",
//                     "image_path": "<Windows path>" | null}, ...]}
//
// and listed (in place of a table row with its id) for as long as that very process lives; it
// has no working set and cannot be trimmed.
#pragma once

#include <cstdint>
#include <optional>

#include "common/json_write.h"
#include "common/result.h"

namespace zintrel::platform::sim {

inline constexpr char kSystemInfoState[] = "system-info";
inline constexpr char kOwnProcessesState[] = "own-processes";

// An 8-core desktop with 16 GiB, up for a day, with a handful of processes and the desktop
// (Explorer) in front.
Json default_system_info_state();

// No process of ours recorded.
Json default_own_processes_state();

// The mask of the state's logical processors ("processors"."logical", all 64 bits from 64 on).
std::uint64_t all_processors_mask(const Json& system_info);

// When process `id` started, seconds since 1970, or nullopt when it does not run.
std::optional<std::uint64_t> live_process_start_time(std::uint32_t id);

// Records process `id`, which started at `start_time`, as one of ours, and drops the recorded
// ones that have ended.
[[nodiscard]] Status record_own_process(std::uint32_t id, std::uint64_t start_time);

// The display adapter the PC's registry lists (HKLM, the display device class, subkey 0000).
void add_default_display_adapter_keys(Json& hklm);

}  // namespace zintrel::platform::sim
