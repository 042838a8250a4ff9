// The Windows command-line tools the program runs, and the only way it runs them: the tool from
// the system's own folders (never a lookup through PATH), with PATH, SystemRoot and WINDIR fixed
// to the system's folders whatever the program's environment holds, started in the system folder
// without a console window.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/windows_folders.h"

namespace zintrel {

// The system folder (`system`) or the Windows folder. Errors: the system error of the call,
// "Windows directory path is too long", "Windows returned a relative system directory".
[[nodiscard]] Result<std::filesystem::path> windows_directory(bool system);

// The checks windows_directory applies to what Windows reported.
[[nodiscard]] Result<std::filesystem::path> checked_windows_directory(
    const SysResult<platform::WindowsFolderReport>& report);

// The executable of tool `name`, matched exactly (case counts): "sc", "cmd", "sfc" or "sfc.exe",
// "dism" or "dism.exe", "defrag", "schtasks", "taskkill", "shutdown", "powercfg", "ipconfig" and
// "powershell" in the system folder; "explorer.exe" in the Windows folder; "nvidia-smi" in the
// system folder when it is there, else under the Program Files folder the registry names
// (HKLM SOFTWARE\Microsoft\Windows\CurrentVersion, ProgramFilesDir) in NVIDIA Corporation\NVSMI.
// Errors: "Unsupported system tool" for any other name, the folders' errors, the registry's
// error, "Invalid Program Files directory" when that value is not an absolute path.
[[nodiscard]] Result<std::filesystem::path> resolve_system_tool(std::string_view name);
// The same, reading the Program Files folder from `registry`.
[[nodiscard]] Result<std::filesystem::path> resolve_system_tool(platform::Registry& registry,
                                                                std::string_view name);

// A tool's start, prepared and not started. The child always starts without a console window.
struct SystemToolCommand {
  std::filesystem::path program;
  // What the program receives after its own path: "/D" first for cmd (no AutoRun commands),
  // then the caller's arguments unchanged.
  std::vector<std::string> arguments;
  // Applied on top of the program's own environment: PATH (system folder; Windows folder;
  // system folder\wbem; system folder\WindowsPowerShell\v1.0, joined with ";" on every build),
  // SystemRoot and WINDIR (the Windows folder) and, for powershell only, PSModulePath (the
  // system folder's WindowsPowerShell\v1.0\Modules). On Windows these replace a variable of the
  // same name in any case, so the child has exactly one PATH.
  platform::EnvironmentChanges environment;
  std::filesystem::path working_folder;  // the system folder
};

// Errors as resolve_system_tool and windows_directory.
[[nodiscard]] Result<SystemToolCommand> system_tool_command(
    std::string_view name, const std::vector<std::string>& arguments);

}  // namespace zintrel
