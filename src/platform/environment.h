// Environment seam: environment variables and the well-known folders of the current user.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/system_error.h"

namespace zintrel::platform {

// The variable's value as UTF-8; nullopt when it is unset or not valid Unicode.
std::optional<std::string> get_env(std::string_view name);

// Changes the process environment. Meant for start-up (before other threads run) and tests.
void set_env(std::string_view name, std::string_view value);
void unset_env(std::string_view name);

// The Windows known folder for roaming application data of the current user.
[[nodiscard]] SysResult<std::filesystem::path> roaming_app_data_folder();
// The Windows known folder for local (not roaming) application data of the current user.
[[nodiscard]] SysResult<std::filesystem::path> local_app_data_folder();

// Windows' folder for temporary files of the current user (GetTempPath2W where the system has
// it, else GetTempPathW), without a trailing separator.
[[nodiscard]] SysResult<std::filesystem::path> temp_folder();

// Prepares the process before anything else runs. On Windows it switches off the system's
// critical-error boxes for the whole process (a drive without a medium, a file that cannot be
// opened): the call that met the error fails instead, and a program without a window of its own
// for that moment is never stopped by a box. The simulated PC fills in, where unset, the
// variables every Windows process starts with (APPDATA, LOCALAPPDATA, USERPROFILE, USERNAME,
// ProgramData, WINDIR), which Windows itself provides, from the simulated user and the PC's
// Windows folder; a variable that is present but not valid Unicode is left as it is. Called
// once, first thing.
void prepare_process_environment();

}  // namespace zintrel::platform
