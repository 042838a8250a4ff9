#include "drivers/restart.h"

#include "system_tools/tool_runner.h"

namespace zintrel {

bool reboot_pending() { return reboot_pending(platform::system_registry()); }

bool reboot_pending(platform::Registry& registry) {
  for (const char* path : {kRebootRequiredKeyPath, kRebootPendingKeyPath}) {
    // The key is closed again as the result goes.
    if (registry
            .open_key(platform::RegistryHive::local_machine, path, platform::RegistryAccess::read)
            .ok()) {
      return true;
    }
  }
  return false;
}

Status reboot_now() {
  // Letting the child go closes our handles; the restart follows on its own.
  auto started =
      spawn_system_tool("shutdown", {"/r", "/t", "5", "/c", "Restart requested from Zintrel"}, {});
  if (!started.ok()) return Fail("could not restart: " + started.error());
  return Ok();
}

Status open_windows_update() {
  // The empty argument is the window title that start takes first.
  auto started = spawn_system_tool("cmd", {"/C", "start", "", "ms-settings:windowsupdate"}, {});
  if (!started.ok()) return Fail("could not open Windows Update: " + started.error());
  return Ok();
}

}  // namespace zintrel
