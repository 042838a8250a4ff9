// The simulated PC's drivers and Windows Update, as the state file holds them. The simulated
// PowerShell answers the driver audit's CIM queries and the Windows Update scripts from it;
// tests write it to fix what a scan or a search finds.
//
//   drivers.json
//     {"now": "2026-06-01T12:00:00",  // the PC's local time the driver ages are counted to;
//                                     // null: the real clock
//      "cim_error": null,             // text: every CIM query fails with it (exit code 1)
//      "drivers": [{                  // the signed Plug and Play drivers, in Windows' order
//        "device": "NVIDIA GeForce RTX 3070",  // DeviceName; null or absent: none
//        "version": "31.0.15.3623",            // DriverVersion (optional)
//        "date": "2023-05-10",                 // DriverDate, "yyyy-MM-dd"; null: none
//        "class": "DISPLAY",                   // DeviceClass; null: none
//        "provider": "NVIDIA"                  // DriverProviderName (optional)
//      }, ...],
//      "update_error": null,          // text: the update searcher throws it
//      "updates": [{                  // driver updates Windows Update offers, in its order
//        "title": "NVIDIA - Display - 31.0.15.5222",
//        "size_bytes": 734003200,     // MaxDownloadSize; null: none
//        "outcome": "installed" | "failed" | "needs_restart"  // what installing it does
//      }, ...],
//      "install_requests": [["<title>", ...], ...]}  // the titles each install script carried,
//                                                    // recorded by the simulated PowerShell
//
// An installed update leaves the offered list; one that needs a restart also creates the
// pending-restart key of Windows Update (kRebootRequiredKey).
#pragma once

#include "common/json_write.h"

namespace zintrel::platform::sim {

inline constexpr char kDriversState[] = "drivers";

// The HKLM key whose presence says that Windows Update waits for a restart.
inline constexpr char kRebootRequiredKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WindowsUpdate\\Auto Update\\RebootRequired";

// A desktop PC's mix: graphics, network, audio and chipset drivers of their vendors beside the
// inbox drivers of Windows, and one graphics driver update on offer.
Json default_drivers_state();

}  // namespace zintrel::platform::sim
