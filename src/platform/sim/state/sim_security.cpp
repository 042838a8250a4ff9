#include "platform/sim/state/sim_security.h"

#include <string_view>

#include "common/json.h"
#include "platform/sim/state/sim_registry_form.h"

namespace zintrel::platform::sim {
namespace {

void put(Json& hklm, std::string_view key, std::string_view name, const RegistryData& data) {
  registry_form::key_at(hklm, key)["values"].push_back(registry_form::file_value(name, data));
}

}  // namespace

void add_default_security_keys(Json& hklm) {
  using registry_form::dword_data;
  put(hklm, "SOFTWARE\\Microsoft\\Windows Defender\\Real-Time Protection",
      "DisableRealtimeMonitoring", dword_data(0));
  put(hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", "EnableLUA",
      dword_data(1));
  put(hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer", "SmartScreenEnabled",
      registry_form::sz_data("RequireAdmin"));
  put(hklm, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore", "RPSessionInterval",
      dword_data(1));
}

}  // namespace zintrel::platform::sim
