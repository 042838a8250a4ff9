// The simulated PC's sensors: the ACPI thermal zones that PowerShell's CIM query reads, and the
// graphics cards that nvidia-smi reports, with where the driver put nvidia-smi. Tests write the
// state file to fix what a reading finds; the simulated PowerShell and nvidia-smi answer from it.
//
//   sensors.json
//     {"acpi": {"zones": [3282],         // CurrentTemperature of each zone, tenths of a kelvin,
//                                         // printed as written (3567.5 stays 3567.5); null: the
//                                         // class is missing and the query fails (exit code 1)
//               "delay_ms": 0,            // pause before answering
//               "hang": false},           // true: never answers
//      "nvidia_smi": {"location": "system32",  // "system32", "program_files" (under the
//                                              // registry's Program Files folder, the default
//                                              // one), or "absent"
//                     "delay_ms": 0, "hang": false,  // as for the zones, on every call
//                     "output": null,      // text: printed in place of every query's answer
//                     "fail": {"-pl": "text"},  // a change option ("-pl", "-lgc", "-rgc")
//                                               // that fails: the text printed, exit code 1
//                     "fail_stream": "stderr",  // or "stdout": where a failure's text goes
//                     "hang_on": ["-pl"]},      // change options that never answer
//      "cards": [{                         // the cards, in the order nvidia-smi lists them
//        "name": "NVIDIA GeForce RTX 3070",
//        "temperature.gpu": "45", "utilization.gpu": "12", "memory.used": "1024",
//        "memory.total": "8192", "fan.speed": "30", "power.draw": "35.50",
//        "power.limit": "220.00", "driver_version": "536.23",
//        "power.default_limit": "220.00", "power.min_limit": "100.00",
//        "power.max_limit": "240.00", "clocks.max.graphics": "2100",
//        "clocks.current.graphics": "210",
//        "locked_clocks": "0,2100"         // set by a clock lock, gone after its release
//      }, ...]}
//
// A card holds nvidia-smi's field texts under the query names nvidia-smi takes, each printed
// exactly as planted ("[N/A]", " 45 "); a field a card does not hold prints "[N/A]". A query
// (--query-gpu=<names> --format=csv,noheader,nounits) prints one line per card, the fields
// joined by ", ", each line ended by CR LF; with no card it prints "No devices were found" and
// exits with 6. The changes of card <i> ("-i <i> -pl <watts>", "-i <i> -lgc <low>,<high>",
// "-i <i> -rgc") rewrite its field texts, so that the next query shows them: a power limit
// becomes "power.limit" ("<watts>.00"), a lock "locked_clocks", a release removes that; each
// prints "All done." and exits with 0, or, for an index with no card, "No devices were found"
// with 6.
#pragma once

#include <filesystem>
#include <optional>

#include "common/json_write.h"
#include "common/result.h"

namespace zintrel::platform::sim {

inline constexpr char kSensorsState[] = "sensors";

// One zone at 55.05 °C (3282) and the graphics card of the default driver list, its nvidia-smi in
// the system folder.
Json default_sensors_state();

// Where nvidia-smi lives on the PC at `root`, relative to it, from the sensors state: none when
// it is absent (or the state cannot be read).
std::optional<std::filesystem::path> nvidia_smi_link(const std::filesystem::path& root);

// Both places nvidia-smi can be, relative to the root.
std::filesystem::path nvidia_smi_in_system_folder();
std::filesystem::path nvidia_smi_under_program_files();

}  // namespace zintrel::platform::sim
