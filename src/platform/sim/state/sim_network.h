// The simulated PC's network, as the state file "network" and the registry hold it. The
// simulated PowerShell reads and changes both.
//
//   network.json   {"adapters": [{"name": <interface alias>, "interface_guid": "{...}",
//                                 "status": "Up" | "Disconnected" | ...}, ...],
//                   "tcp_settings": [{"setting_name": <template>,
//                                     "congestion_provider": <provider>}, ...]}
//                  Adapters in the order Windows lists them; the GUID with braces, as
//                  PowerShell prints it.
//
// Each adapter's TCP/IP values live in HKLM under its interface key; its DNS servers are that
// key's `NameServer` (comma-separated when static, blank when automatic), and the servers it
// got automatically are `DhcpNameServer`. Whether BBR2 exists follows the machine's build: it
// arrived with Windows 11 (build 22000).
#pragma once

#include <string>
#include <string_view>

#include "common/json_write.h"

namespace zintrel::platform::sim {

inline constexpr char kNetworkState[] = "network";

// The one adapter of a new PC: "Ethernet", up, with automatic DNS.
inline constexpr char kDefaultAdapterName[] = "Ethernet";
inline constexpr char kDefaultAdapterGuid[] = "{8C1F4A3E-2B7D-4E5A-9F60-1D2C3B4A5E6F}";

// The first Windows 11 build; earlier builds offer no BBR2.
inline constexpr int kFirstBbr2Build = 22000;

// The default "network" state: the adapter above and the TCP setting templates of Windows 11
// with their congestion providers.
Json default_network_state();

// Adds the default adapter's interface key, with its DNS and DHCP values, to a hive in the
// registry's file form (keys on the way are found or created).
void add_default_network_keys(Json& hklm);

// "SYSTEM\CurrentControlSet\Services\Tcpip\Parameters\Interfaces\" + the GUID as given.
std::string tcpip_interface_key(std::string_view interface_guid);

}  // namespace zintrel::platform::sim
