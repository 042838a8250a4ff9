#include "platform/sim/state/sim_registry_hives.h"

#include <algorithm>
#include <system_error>

#include "common/hex.h"
#include "common/text.h"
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

Result<std::string> top_level_key_file(std::string_view name) {
  if (name.empty()) return Fail("the simulated PC's registry holds a key with no name");
  std::string file;
  file.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x20 || byte == 0x7F || byte == '/' || byte == '%' || (i == 0 && byte == '.')) {
      file += '%';
      append_hex(file, byte, 2, HexCase::upper);
    } else {
      file += ascii_to_lower(name[i]);
    }
  }
  if (file.size() > kMaxPieceFileName) {
    return Fail("the simulated PC's registry cannot store a top-level key with a name this long: " +
                std::string(name));
  }
  return file;
}

Result<std::vector<StatePiece>> split_registry_hive(const Json& hive) {
  std::vector<StatePiece> pieces;
  if (const Json& values = hive.at("values"); !values.empty()) {
    pieces.push_back({kHiveRootFile, Json{{"values", values}}});
  }
  for (const Json& key : hive.at("subkeys")) {
    auto file = top_level_key_file(key.at("name").get_ref<const std::string&>());
    if (!file.ok()) return Fail(file.error());
    if (std::none_of(pieces.begin(), pieces.end(),
                     [&](const StatePiece& piece) { return piece.file == *file; })) {
      pieces.push_back({std::move(*file), key});
    }
  }
  return pieces;
}

}  // namespace zintrel::platform::sim
