// The crash reporter: a panic hook that records every panic of the process in the crash log of
// the given data folder, then hands the panic on to the hook installed before it.
#pragma once

#include <filesystem>
#include <string>

#include "crash/panic.h"

namespace zintrel {

// Installs the reporter in front of the current panic hook. `label` is the process label of
// the reports: "app" in the window application, "elevated" in the elevated instance and the
// drift check. Installed once per process; a second call chains in front of the first.
void install_crash_reporter(std::filesystem::path folder, std::string label);

// What the reporter does for one panic: build the report (message redacted, version, label,
// time) and append it to the folder's crash log; failures are silent.
void record_panic(const std::filesystem::path& folder, const std::string& label,
                  const PanicInfo& info);

}  // namespace zintrel
