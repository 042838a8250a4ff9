// The simulated user's folders and the per-user variables Windows gives every process.
#include <cstdlib>

#include "common/utf.h"
#include "platform/environment.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_startup.h"

namespace zintrel::platform {
namespace fs = std::filesystem;
namespace {

SysResult<fs::path> user_profile() {
  auto root = sim::sim_root();
  if (!root.ok()) return Fail(make_system_error(3, root.error()));
  auto user = sim::user_name(*root);
  if (!user.ok()) return Fail(make_system_error(3, user.error()));
  return sim::user_profile_folder(*root, *user);
}

// Present with any bytes at all. get_env cannot tell an unset variable from one that is not valid
// Unicode, and the latter is the user's: its readers fall back on their own.
bool is_present(const char* name) { return std::getenv(name) != nullptr; }

}  // namespace

SysResult<fs::path> roaming_app_data_folder() {
  auto profile = user_profile();
  if (!profile.ok()) return profile;
  return *profile / "AppData" / "Roaming";
}

SysResult<fs::path> local_app_data_folder() {
  auto profile = user_profile();
  if (!profile.ok()) return profile;
  return *profile / "AppData" / "Local";
}

SysResult<fs::path> temp_folder() {
  auto profile = user_profile();
  if (!profile.ok()) return profile;
  return *profile / "AppData" / "Local" / "Temp";
}

void prepare_process_environment() {
  auto root = sim::sim_root();
  if (!root.ok()) return;  // the variables stay unset; readers fall back as on a bare Windows
  auto user = sim::user_name(*root);
  if (!user.ok()) return;
  const fs::path profile = sim::user_profile_folder(*root, *user);
  const std::pair<const char*, std::string> defaults[] = {
      {"APPDATA", path_to_utf8(profile / "AppData" / "Roaming")},
      {"LOCALAPPDATA", path_to_utf8(profile / "AppData" / "Local")},
      {"USERPROFILE", path_to_utf8(profile)},
      {"USERNAME", *user},
      {"ProgramData", path_to_utf8(sim::program_data_folder(*root))},
      {"WINDIR", path_to_utf8(*root / "Windows")},
  };
  for (const auto& [name, value] : defaults) {
    if (!is_present(name)) set_env(name, value);
  }
}

}  // namespace zintrel::platform
