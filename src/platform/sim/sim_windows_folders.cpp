// The Windows folders of the simulated PC: <root>/Windows and <root>/Windows/System32.
#include <string>

#include "common/utf.h"
#include "platform/error_messages.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_tools.h"
#include "platform/windows_folders.h"

namespace zintrel::platform {

SysResult<WindowsFolderReport> report_windows_folder(WindowsFolder which) {
  auto root = sim::sim_root();
  if (!root.ok()) return Fail(make_system_error(3, root.error()));
  // The folders are asked for to run a tool from them: a tool link that has gone missing since
  // the PC was seeded is put back first. A link that cannot be made shows when the tool is run.
  (void)sim::install_sim_tools(*root);
  WindowsFolderReport report;
  report.folder = *root / "Windows";
  if (which == WindowsFolder::system) report.folder /= "System32";
  const auto utf16 = utf8_to_utf16(path_to_utf8(report.folder));
  if (!utf16) return Fail(windows_error(123));  // a name Windows could not hold
  report.length = static_cast<std::uint32_t>(utf16->size());
  if (report.length >= kWindowsFolderBufferUnits) report.folder.clear();
  return report;
}

}  // namespace zintrel::platform
