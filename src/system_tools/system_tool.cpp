/*
 * Maps a fixed set of tool names to executables in the Windows folders and prepares their start.
 * resolve_system_tool finds the name in kTools and joins its relative file to the system or
 * Windows folder; for nvidia-smi it falls back to the Program Files folder read from the registry.
 * system_tool_command then adds the fixed arguments, environment and working folder. It reads both
 * Windows folders again through windows_directory, which checks each report with
 * checked_windows_directory.
 */
#include "system_tools/system_tool.h"

#include <array>
#include <optional>

#include "common/utf.h"
#include "platform/error_messages.h"
#include "platform/files.h"
#include "registry/registry_access.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

constexpr char kUnsupportedTool[] = "Unsupported system tool";
constexpr char kInvalidProgramFiles[] = "Invalid Program Files directory";
constexpr char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

enum class ToolFolder { system, windows, nvidia };

struct ToolEntry {
  std::string_view name;
  ToolFolder folder;
  std::string_view file;  // below the folder; '/' separates folders
};

// Looked up by a linear, exact, case-sensitive match on name; "sfc" and "dism" appear twice so
// that the ".exe" spelling resolves too, and any name absent here is an unsupported tool.
constexpr std::array<ToolEntry, 15> kTools = {{
    {"sc", ToolFolder::system, "sc.exe"},
    {"cmd", ToolFolder::system, "cmd.exe"},
    {"sfc", ToolFolder::system, "sfc.exe"},
    {"sfc.exe", ToolFolder::system, "sfc.exe"},
    {"dism", ToolFolder::system, "dism.exe"},
    {"dism.exe", ToolFolder::system, "dism.exe"},
    {"defrag", ToolFolder::system, "defrag.exe"},
    {"schtasks", ToolFolder::system, "schtasks.exe"},
    {"taskkill", ToolFolder::system, "taskkill.exe"},
    {"shutdown", ToolFolder::system, "shutdown.exe"},
    {"powercfg", ToolFolder::system, "powercfg.exe"},
    {"ipconfig", ToolFolder::system, "ipconfig.exe"},
    {"powershell", ToolFolder::system, "WindowsPowerShell/v1.0/powershell.exe"},
    {"nvidia-smi", ToolFolder::nvidia, "nvidia-smi.exe"},
    {"explorer.exe", ToolFolder::windows, "explorer.exe"},
}};

constexpr std::string_view kNvidiaSmiUnderProgramFiles = "NVIDIA Corporation/NVSMI/nvidia-smi.exe";

const ToolEntry* find_tool(std::string_view name) {
  for (const ToolEntry& tool : kTools) {
    if (tool.name == name) return &tool;
  }
  return nullptr;
}

// Turns each '/' of a table path into the platform separator before joining, so
// "WindowsPowerShell/v1.0/powershell.exe" under the system folder becomes one path with
// backslashes on Windows.
fs::path below(const fs::path& folder, std::string_view file) {
  fs::path relative = path_from_utf8(file);
  relative.make_preferred();
  return folder / relative;
}

// Only when the system folder has no nvidia-smi: the driver installs it there on current
// systems and under Program Files on older ones.
Result<fs::path> nvidia_smi_under_program_files(platform::Registry& registry) {
  auto value = read_registry_value(registry, platform::RegistryHive::local_machine,
                                   kCurrentVersionKey, "ProgramFilesDir");
  if (!value.ok()) return Fail(std::move(value).error());
  // An absent value gets the system's text for error 2; a value of another type, or a relative
  // path, gets kInvalidProgramFiles.
  if (!value->has_value()) return Fail(platform::windows_error(2).text());
  const RegistryValue::Str* text = (*value)->as_str();
  if (text == nullptr) return Fail(kInvalidProgramFiles);
  const fs::path program_files = path_from_utf8(text->value);
  if (!program_files.is_absolute()) return Fail(kInvalidProgramFiles);
  return below(program_files, kNvidiaSmiUnderProgramFiles);
}

// A separator goes in only once something has been written, so {"a", "b", "c"} with ";" gives
// "a;b;c".
std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string joined;
  for (const auto& part : parts) {
    if (!joined.empty()) joined += separator;
    joined += part;
  }
  return joined;
}

}  // namespace

Result<fs::path> checked_windows_directory(const SysResult<platform::WindowsFolderReport>& report) {
  if (!report.ok()) return Fail(report.error().text());
  // A reported length that reaches the buffer's capacity is refused as too long, whatever folder
  // text came with it.
  if (report->length >= platform::kWindowsFolderBufferUnits) {
    return Fail("Windows directory path is too long");
  }
  if (!report->folder.is_absolute()) return Fail("Windows returned a relative system directory");
  return report->folder;
}

Result<fs::path> windows_directory(bool system) {
  return checked_windows_directory(platform::report_windows_folder(
      system ? platform::WindowsFolder::system : platform::WindowsFolder::windows));
}

Result<fs::path> resolve_system_tool(platform::Registry& registry, std::string_view name) {
  const ToolEntry* tool = find_tool(name);
  if (tool == nullptr) return Fail(kUnsupportedTool);
  // Every tool outside the Windows folder starts from the system folder, nvidia-smi included.
  auto folder = windows_directory(tool->folder != ToolFolder::windows);
  if (!folder.ok()) return folder;
  const fs::path path = below(*folder, tool->file);
  // Paths for the other tools are returned without checking that the file exists.
  if (tool->folder != ToolFolder::nvidia) return path;
  // A failed look is taken as absence: the Program Files location is the one left to try.
  if (auto there = platform::entry_exists(path); there.ok() && *there) return path;
  return nvidia_smi_under_program_files(registry);
}

Result<fs::path> resolve_system_tool(std::string_view name) {
  return resolve_system_tool(platform::system_registry(), name);
}

Result<SystemToolCommand> system_tool_command(std::string_view name,
                                              const std::vector<std::string>& arguments) {
  auto program = resolve_system_tool(name);
  if (!program.ok()) return Fail(std::move(program).error());
  // Both folders are read again rather than taken from the resolution, so a failure of either
  // fails the command even for a tool that was already resolved.
  auto system = windows_directory(true);
  if (!system.ok()) return Fail(std::move(system).error());
  auto windows = windows_directory(false);
  if (!windows.ok()) return Fail(std::move(windows).error());

  SystemToolCommand command;
  command.program = std::move(*program);
  // /D: cmd skips the AutoRun commands the registry may name, which would run before ours.
  if (name == "cmd") command.arguments.push_back("/D");
  command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());

  const fs::path powershell_folder = below(*system, "WindowsPowerShell/v1.0");
  const std::string windows_text = path_to_utf8(*windows);
  command.environment = {
      {"PATH", join({path_to_utf8(*system), windows_text, path_to_utf8(*system / "wbem"),
                     path_to_utf8(powershell_folder)},
                    ";")},
      {"SystemRoot", windows_text},
      {"WINDIR", windows_text},
  };
  if (name == "powershell") {
    command.environment.emplace_back("PSModulePath", path_to_utf8(powershell_folder / "Modules"));
  }
  // The system folder is moved only here, after PATH and the PowerShell folder have been built
  // from it.
  command.working_folder = std::move(*system);
  return command;
}

}  // namespace zintrel
