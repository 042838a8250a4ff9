// Installer seam: starting the installer of a program update that was already downloaded,
// verified and written to a folder of its own. Windows starts it through the shell and lets it
// run on; the simulated PC records the start instead.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/system_error.h"

namespace zintrel::platform {

enum class InstallerKind {
  setup_program,      // a setup executable, started itself
  installer_package,  // a Windows Installer package, started through msiexec.exe
};

struct InstallerStart {
  InstallerKind kind = InstallerKind::setup_program;
  std::filesystem::path file;          // the staged installer
  std::filesystem::path program;       // what is started: `file` itself, or msiexec.exe
  std::vector<std::string> arguments;  // the program's arguments, each as one argument
};

// Starts `start.program` with its arguments and returns without waiting for it. Fails with the
// system's error when the program cannot be started; nothing runs then.
[[nodiscard]] SysStatus start_installer(const InstallerStart& start);

// Whether a started installer replaces this program's files, so that the program must end for
// it to finish: so on Windows; the simulated PC only records the start.
bool installer_replaces_running_program();

}  // namespace zintrel::platform
