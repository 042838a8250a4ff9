// One program plays every system tool of the simulated PC. It is installed under each tool's
// file name, learns which tool it is from the name it was started by and the PC from SystemRoot
// (the PC's Windows folder), records each call for the tests, and answers the command lines the
// program sends from the simulated state. Each tool has a table of handlers; a command line no
// handler takes is refused with "<tool>: unsupported command line" and exit code 1.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zintrel::sim_tool {

struct ToolCall {
  std::filesystem::path root;          // the simulated PC
  std::string tool;                    // "cmd", "powershell", ...
  std::vector<std::string> arguments;  // after the program's own path
};

// Takes the command lines it knows: gives the exit code, or nullopt, having printed nothing,
// for a command line that is not its own.
using Handler = std::optional<int> (*)(const ToolCall& call);

// The tool's standard streams, as raw bytes.
void print_output(std::string_view bytes);
void print_error(std::string_view bytes);
std::string read_all_input();

// UTF-8 text as the UTF-16LE bytes some Windows tools write into a pipe (no NUL at the end);
// none for text that is not UTF-8.
std::string utf16le_output(std::string_view text);

std::span<const Handler> cmd_handlers();
std::span<const Handler> powercfg_handlers();
std::span<const Handler> powershell_handlers();
// The scripts of one area each (powershell_<area>.cpp), which powershell_handlers() includes.
std::span<const Handler> powershell_notification_handlers();
std::span<const Handler> powershell_drivers_handlers();
std::span<const Handler> powershell_drives_handlers();
std::span<const Handler> powershell_profile_handlers();
std::span<const Handler> powershell_thermal_handlers();
std::span<const Handler> powershell_processor_handlers();
std::span<const Handler> sc_handlers();
std::span<const Handler> taskkill_handlers();
std::span<const Handler> explorer_handlers();
std::span<const Handler> schtasks_handlers();
std::span<const Handler> shutdown_handlers();
// "start" of a Settings page, after cmd_handlers().
std::span<const Handler> cmd_start_handlers();
// The drive and repair tools (maintenance_tools.h).
std::span<const Handler> defrag_handlers();
std::span<const Handler> dism_handlers();
std::span<const Handler> sfc_handlers();
std::span<const Handler> ipconfig_handlers();
// The graphics cards' tool (sensor_tools.h).
std::span<const Handler> nvidia_smi_handlers();

}  // namespace zintrel::sim_tool
