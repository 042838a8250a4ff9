// The per-user data folder, `com.oskel.zintrel-app` under the roaming application-data folder,
// where the program keeps every file it writes. Neither function creates the folder.
#pragma once

#include <filesystem>

#include "common/result.h"
#include "host/app_handle.h"

namespace zintrel {

// From the APPDATA environment variable ("." when it is unset or not valid Unicode), for the
// places where no host runs: start-up, the elevated instance, the drift check, the crash
// reporter and the audit log. Never fails.
std::filesystem::path app_data_dir_from_env();

// Through the host's path resolver, for command implementations and the host's handlers.
// Fails with "could not resolve the app data folder: " and the resolver's text.
[[nodiscard]] Result<std::filesystem::path> app_data_dir(const host::AppHandle& app);

}  // namespace zintrel
