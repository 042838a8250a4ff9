#include "platform/sim/state/sim_registry_hives.h"

#include <system_error>

#include "common/utf.h"
#include "platform/sim/state/sim_app_caches.h"
#include "platform/sim/state/sim_network.h"
#include "platform/sim/state/sim_power.h"
#include "platform/sim/state/sim_registry_form.h"
#include "platform/sim/state/sim_security.h"
#include "platform/sim/state/sim_startup.h"
#include "platform/sim/state/sim_system_info.h"
#include "platform/sim/state/sim_windows_version.h"

namespace zintrel::platform::sim {
namespace fs = std::filesystem;

Json default_registry_hive(std::string_view name, const fs::path* root) {
  Json hive = Json{{"values", Json::array()}, {"subkeys", Json::array()}};
  if (name != kLocalMachineHiveState) {
    if (root != nullptr) {
      add_default_startup_values(hive, /*machine=*/false, *root);
      add_default_steam_value(hive, *root);
    }
    return hive;
  }
  Json& current_version =
      registry_form::key_at(hive, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
  if (root != nullptr) {
    std::error_code error;
    fs::path program_files = fs::absolute(*root / "Program Files", error);
    if (error) program_files = *root / "Program Files";
    current_version["values"].push_back(registry_form::file_value(
        "ProgramFilesDir", registry_form::sz_data(path_to_utf8(program_files.lexically_normal()))));
  }
  add_default_network_keys(hive);
  add_default_power_keys(hive);
  add_default_windows_version_keys(hive);
  add_default_display_adapter_keys(hive);
  add_default_security_keys(hive);
  if (root != nullptr) add_default_startup_values(hive, /*machine=*/true, *root);
  return hive;
}

}  // namespace zintrel::platform::sim
