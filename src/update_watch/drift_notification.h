// The Windows notification the logon check shows when applied tweaks were reverted. The script
// is fixed text around a message made from the count alone, so nothing a tweak id, a tweak name
// or the registry holds can reach it.
#pragma once

#include <cstddef>
#include <string>

#include "common/result.h"

namespace zintrel {

// "A Windows update reverted 1 tweak. Open Zintrel to re-apply it." for one, else the plural
// form with the count.
std::string drift_notification_message(std::size_t count);

// The PowerShell script that shows the message as a toast from the first application id the
// Start menu knows (the installed package, then the bundle identifier); exit code 3 when it
// knows neither.
std::string drift_notification_script(std::size_t count);

// Runs the script. Errors: "could not run PowerShell: " and the cause; for any exit code but 0,
// the script's trimmed standard error (which may be empty).
[[nodiscard]] Status show_drift_notification(std::size_t count);

}  // namespace zintrel
