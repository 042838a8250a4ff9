/*
 * Adds the Windows version values to a hive in the registry's file form, and plays a test's
 * Windows update against the simulated registry. The build and display version are read from the
 * machine state's defaults, so the registry agrees with that state.
 */
#include "platform/sim/state/sim_windows_version.h"

#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_registry_form.h"

namespace zintrel::platform::sim {
namespace {

// A value with data has its key created as needed and is set. A value without data is deleted, and
// a missing key or value counts as already removed, so removing twice still succeeds.
SysStatus write_value(const UpdatedValue& value) {
  if (value.data) {
    auto key = system_registry().create_key(value.hive, value.path);
    if (!key.ok()) return Fail(std::move(key).error());
    return (*key)->set_value(value.name, *value.data);
  }
  auto key = system_registry().open_key(value.hive, value.path, RegistryAccess::all);
  if (!key.ok()) return key.error().is_not_found() ? SysStatus() : Fail(std::move(key).error());
  auto deleted = (*key)->delete_value(value.name);
  if (!deleted.ok() && !deleted.error().is_not_found()) return deleted;
  return {};
}

}  // namespace

void add_default_windows_version_keys(Json& hklm) {
  using namespace registry_form;
  const Json machine = default_state(kMachineState);
  const std::string build = std::to_string(machine["build"].get<int>());
  Json& current_version = key_at(hklm, kWindowsVersionKey);
  current_version["values"].push_back(file_value("CurrentBuild", sz_data(build)));
  current_version["values"].push_back(file_value("CurrentBuildNumber", sz_data(build)));
  current_version["values"].push_back(file_value("UBR", dword_data(kDefaultUbr)));
  current_version["values"].push_back(
      file_value("DisplayVersion", sz_data(machine["display_version"].get<std::string>())));
  // Windows 11 keeps the name of Windows 10 here.
  current_version["values"].push_back(file_value("ProductName", sz_data(kDefaultProductName)));
}

Status play_windows_update(std::uint32_t ubr, const std::vector<UpdatedValue>& values) {
  // The UBR is written after the given values, so it overrides any UBR among them.
  std::vector<UpdatedValue> writes = values;
  writes.push_back(
      {RegistryHive::local_machine, kWindowsVersionKey, "UBR", registry_form::dword_data(ubr)});
  for (const UpdatedValue& value : writes) {
    if (SysStatus written = write_value(value); !written.ok()) {
      // The first failure stops the loop; values written before it stay written, and only the
      // error's text is passed on.
      return Fail(written.error().text());
    }
  }
  return Ok();
}

}  // namespace zintrel::platform::sim
