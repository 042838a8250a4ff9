// The restart a driver installation may leave behind: whether Windows waits for one, restarting
// now, and the Windows Update page of the Settings app.
#pragma once

#include "common/result.h"
#include "platform/registry.h"

namespace zintrel {

// HKLM keys whose presence says that Windows waits for a restart, tried in this order.
inline constexpr char kRebootRequiredKeyPath[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WindowsUpdate\\Auto Update\\RebootRequired";
inline constexpr char kRebootPendingKeyPath[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing\\RebootPending";

// True when either key opens for reading; any failure counts as absent. Values are not read.
bool reboot_pending();
bool reboot_pending(platform::Registry& registry);

// Starts `shutdown /r /t 5 /c "Restart requested from Zintrel"` and returns without waiting.
// Fails with "could not restart: <cause>" when it cannot start.
[[nodiscard]] Status reboot_now();

// Starts `cmd /D /C start "" ms-settings:windowsupdate` and returns without waiting. Fails with
// "could not open Windows Update: <cause>" when it cannot start.
[[nodiscard]] Status open_windows_update();

}  // namespace zintrel
