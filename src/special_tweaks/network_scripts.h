// The PowerShell scripts of the network tweaks, each passed whole as the one argument after
// "-Command". They are made here and nowhere else; every outside text in them (an adapter name,
// a DNS server) goes in as a single-quoted literal (system_tools/powershell.h). The TCP setting
// name and provider go in bare: they are fixed names, and a recorded provider has passed the
// snapshot validation's list before it gets here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zintrel {

// The interface GUID of the first adapter that reports status Up; prints nothing without one.
std::string active_adapter_guid_script();

// The name (interface alias) of the first adapter that reports status Up.
std::string active_adapter_name_script();

// The interface GUID of the adapter named `name`.
std::string adapter_guid_script(std::string_view name);

// The adapter's IPv4 DNS servers, joined with ",".
std::string adapter_dns_servers_script(std::string_view name);

// Sets the adapter's IPv4 DNS servers to `servers`, in order.
std::string set_adapter_dns_servers_script(std::string_view name,
                                           const std::vector<std::string>& servers);

// Returns the adapter's IPv4 DNS servers to automatic.
std::string reset_adapter_dns_servers_script(std::string_view name);

// Prints "yes" when Set-NetTCPSetting offers BBR2 as a congestion provider, else "no".
std::string bbr2_probe_script();

// The congestion provider of the TCP setting template `setting_name`.
std::string read_tcp_congestion_provider_script(std::string_view setting_name);

// Sets the template's congestion provider.
std::string set_tcp_congestion_provider_script(std::string_view setting_name,
                                               std::string_view provider);

}  // namespace zintrel
