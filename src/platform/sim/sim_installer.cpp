// Installer starts on the simulated PC: the start is recorded with the bytes the staged file
// holds at that moment, so tests see exactly what an installer would have run.
#include "common/base64.h"
#include "platform/files.h"
#include "platform/installer.h"
#include "platform/sim/state/sim_installers.h"
#include "platform/sim/state/sim_pc.h"

namespace zintrel::platform {

SysStatus start_installer(const InstallerStart& start) {
  auto bytes = read_file(start.file, false);
  if (!bytes.ok()) return Fail(std::move(bytes).error());
  const Status recorded = sim::update_state(sim::kInstallersState, [&](Json& state) -> Status {
    state["started"].push_back(Json{
        {"kind",
         start.kind == InstallerKind::setup_program ? "setup_program" : "installer_package"},
        {"file", start.file.string()},
        {"program", start.program.string()},
        {"arguments", start.arguments},
        {"bytes_base64", base64_encode(*bytes)},
    });
    return Ok();
  });
  if (!recorded.ok()) return Fail(make_system_error(5, recorded.error()));
  return {};
}

bool installer_replaces_running_program() { return false; }

}  // namespace zintrel::platform
