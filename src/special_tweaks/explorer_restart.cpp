#include "special_tweaks/explorer_restart.h"

#include "system_tools/tool_runner.h"

namespace zintrel {

void restart_explorer() {
  auto killed = system_tool_status("taskkill", {"/f", "/im", "explorer.exe"});
  // No taskkill means Explorer may still run; starting a second one would only open a window.
  if (!killed.ok()) return;
  // The new Explorer runs on by itself: letting its process object go closes our handles to it.
  (void)spawn_system_tool("explorer.exe", {}, {});
}

}  // namespace zintrel
