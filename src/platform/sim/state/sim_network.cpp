/*
 * Builds the network defaults: a Json state with one adapter and six TCP setting templates, plus
 * the registry values of that adapter's interface key in an HKLM hive of the registry form. Both
 * use kDefaultAdapterGuid, so tcpip_interface_key of the state's adapter names the key these
 * values sit under.
 */
#include "platform/sim/state/sim_network.h"

#include <cstdint>
#include <vector>

#include "common/json.h"
#include "common/text.h"
#include "common/utf.h"
#include "platform/registry.h"
#include "platform/sim/state/sim_registry_form.h"

namespace zintrel::platform::sim {
namespace {

using registry_form::subkey;

// Wraps registry_form's string data into a named value entry of the hive.
Json sz_value(std::string_view name, std::string_view text) {
  return registry_form::file_value(name, registry_form::sz_data(text));
}

// Wraps registry_form's 32-bit number data into a named value entry of the hive.
Json dword_value(std::string_view name, std::uint32_t value) {
  return registry_form::file_value(name, registry_form::dword_data(value));
}

}  // namespace

Json default_network_state() {
  Json tcp_settings = Json::array();
  // Six templates are listed; only Compat uses NewReno.
  for (const auto& [name, provider] :
       {std::pair{"Automatic", "CUBIC"}, std::pair{"Datacenter", "CUBIC"},
        std::pair{"Compat", "NewReno"}, std::pair{"DatacenterCustom", "CUBIC"},
        std::pair{"InternetCustom", "CUBIC"}, std::pair{"Internet", "CUBIC"}}) {
    tcp_settings.push_back(Json{{"setting_name", name}, {"congestion_provider", provider}});
  }
  return Json{{"adapters", Json::array({Json{{"name", kDefaultAdapterName},
                                             {"interface_guid", kDefaultAdapterGuid},
                                             {"status", "Up"}}})},
              {"tcp_settings", std::move(tcp_settings)}};
}

void add_default_network_keys(Json& hklm) {
  Json* key = &hklm;
  for (const std::string_view name : {"SYSTEM", "CurrentControlSet", "Services", "Tcpip",
                                      "Parameters", "Interfaces", kDefaultAdapterGuid}) {
    // Each step finds or creates the child key, ending at the adapter's GUID key.
    key = &subkey(*key, name);
  }
  // operator[] creates "values" when absent, and push_back appends, so values already under the
  // key stay.
  Json& values = (*key)["values"];
  // EnableDHCP 1 with a blank NameServer means automatic DNS. DhcpNameServer holds the server
  // obtained that way.
  values.push_back(dword_value("EnableDHCP", 1));
  values.push_back(sz_value("NameServer", ""));
  values.push_back(sz_value("DhcpNameServer", "192.168.1.1"));
}

// The GUID is appended exactly as given; no braces are added and its case is kept.
std::string tcpip_interface_key(std::string_view interface_guid) {
  return "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\" +
         std::string(interface_guid);
}

}  // namespace zintrel::platform::sim
