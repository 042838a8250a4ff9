// defrag.exe, as the drive tools run it: "<X:> /A /V" (analysis), "<X:> /D /H /V"
// (defragmentation), "<X:> /L /H /V" (retrim) and "<X:> /O /H" (the optimisation proper to the
// media type). Progress lines are redrawn after a carriage return, other lines end with CR LF,
// as Windows' defrag prints them; a drive the PC does not have, or a non-zero exit code in the
// settings, ends the run with an error line.
#include <optional>
#include <string>
#include <vector>

#include "maintenance_tools.h"
#include "platform/sim/state/sim_drives.h"
#include "platform/sim/state/sim_pc.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

struct Run {
  std::string_view invoking;  // "analysis"
  std::string_view progress;  // "Analysis"
  bool report;                // the analysis report follows
};

std::optional<Run> run_of(const std::vector<std::string>& a) {
  if (a.size() == 3 && a[1] == "/A" && a[2] == "/V") return Run{"analysis", "Analysis", true};
  if (a.size() == 3 && a[1] == "/O" && a[2] == "/H") {
    return Run{"optimization", "Optimization", false};
  }
  if (a.size() == 4 && a[2] == "/H" && a[3] == "/V") {
    if (a[1] == "/D") return Run{"defragmentation", "Defragmentation", false};
    if (a[1] == "/L") return Run{"retrim", "Retrim", false};
  }
  return std::nullopt;
}

constexpr char kReport[] =
    "Post Defragmentation Report:\r\n\r\nVolume Information:\r\n"
    "\tVolume size                 = 476.00 GB\r\n"
    "\tFree space                  = 200.00 GB\r\n"
    "\tTotal fragmented space      = 3%\r\n"
    "\tLargest free space size     = 180.00 GB\r\n\r\n"
    "Note: File fragments larger than 64MB are not included in the fragmentation statistics.\r\n"
    "\r\n\tYou do not need to defragment this volume.\r\n";

std::optional<int> run_defrag(const ToolCall& call) {
  const std::vector<std::string>& a = call.arguments;
  const std::optional<Run> run = run_of(a);
  if (!run || a[0].size() != 2 || a[0][1] != ':') return std::nullopt;
  const Json settings = maintenance_settings(call);
  print_now("Microsoft Drive Optimizer\r\nCopyright (c) Microsoft Corp.\r\n\r\n");
  auto drives = platform::sim::read_state(call.root, platform::sim::kDrivesState);
  if (!drives.ok() || !platform::sim::find_volume_by_letter(*drives, a[0][0])) {
    print_now("The volume " + a[0] + " could not be found. (0x89000006)\r\n");
    return static_cast<int>(0x89000006);
  }
  print_now("Invoking " + std::string(run->invoking) + " on (" + a[0] + ")...\r\n\r\n\r\n");
  const std::uint32_t steps = progress_steps(settings);
  for (std::uint32_t step = 1; step <= steps; ++step) {
    print_later(settings, "\t" + std::string(run->progress) + ":  " +
                              std::to_string(step * 100 / steps) + "% complete...\r");
  }
  const int exit_code = tool_number(settings, "defrag", "exit_code", 0);
  if (exit_code != 0) {
    print_now("\r\nThe operation failed: the volume is in use. (0x89000012)\r\n");
    return exit_code;
  }
  print_now("\r\nThe operation completed successfully.\r\n\r\n");
  if (run->report) print_now(kReport);
  return 0;
}

constexpr Handler kDefragHandlers[] = {run_defrag};

}  // namespace

std::span<const Handler> defrag_handlers() { return kDefragHandlers; }

}  // namespace zintrel::sim_tool
