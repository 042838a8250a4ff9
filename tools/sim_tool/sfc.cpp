// sfc.exe /scannow, as the system repair runs it. Like Windows' sfc writing into a pipe it
// prints UTF-16LE, and redraws its verification percentage after backspaces; it ends with the
// sentence of the verdict the settings give.
#include <string>

#include "common/json.h"
#include "maintenance_tools.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

std::string verdict_text(std::string_view verdict) {
  if (verdict == "repaired") {
    return "Windows Resource Protection found corrupt files and successfully repaired them.\r\n"
           "For online repairs, details are included in the CBS log file located at\r\n"
           "windir\\Logs\\CBS\\CBS.log.\r\n";
  }
  if (verdict == "unrepairable") {
    return "Windows Resource Protection found corrupt files but was unable to fix some\r\n"
           "of them.\r\n";
  }
  if (verdict == "healthy") {
    return "Windows Resource Protection did not find any integrity violations.\r\n";
  }
  return "Windows Resource Protection could not perform the requested operation.\r\n";
}

std::optional<int> run_sfc(const ToolCall& call) {
  if (call.arguments.size() != 1 || call.arguments[0] != "/scannow") return std::nullopt;
  const Json settings = maintenance_settings(call);
  print_now(
      utf16le_output("\r\nBeginning system scan.  This process will take some time.\r\n\r\n"
                     "Beginning verification phase of system scan.\r\n"));
  std::string previous;
  const std::uint32_t steps = progress_steps(settings);
  for (std::uint32_t i = 1; i <= steps; ++i) {
    const std::string text = "Verification " + std::to_string(i * 100 / steps) + "% complete.";
    print_later(settings, utf16le_output(std::string(previous.size(), '\b') + text));
    previous = text;
  }
  print_now(utf16le_output("\r\n\r\n" +
                           verdict_text(tool_setting(settings, "sfc", "verdict", "healthy"))));
  return 0;
}

constexpr Handler kSfcHandlers[] = {run_sfc};

}  // namespace

std::span<const Handler> sfc_handlers() { return kSfcHandlers; }

}  // namespace zintrel::sim_tool
