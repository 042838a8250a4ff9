#include "special_tweaks/network_scripts.h"

#include "system_tools/powershell.h"

namespace zintrel {
namespace {

constexpr std::string_view kDnsOfAdapter = "Get-DnsClientServerAddress -InterfaceAlias ";
constexpr std::string_view kIpv4Only = " -AddressFamily IPv4 -ErrorAction Stop";

std::string dns_pipeline(std::string_view name) {
  return std::string(kDnsOfAdapter) + powershell_literal(name) + std::string(kIpv4Only) +
         " | Set-DnsClientServerAddress ";
}

}  // namespace

std::string active_adapter_guid_script() {
  return "(Get-NetAdapter | Where-Object Status -eq 'Up' | Select-Object -First 1 "
         "-ExpandProperty InterfaceGuid)";
}

std::string active_adapter_name_script() {
  return "(Get-NetAdapter | Where-Object Status -eq 'Up' | Select-Object -First 1 "
         "-ExpandProperty Name)";
}

std::string adapter_guid_script(std::string_view name) {
  return "(Get-NetAdapter -Name " + powershell_literal(name) +
         " -ErrorAction Stop).InterfaceGuid.ToString()";
}

std::string adapter_dns_servers_script(std::string_view name) {
  return "(" + std::string(kDnsOfAdapter) + powershell_literal(name) + std::string(kIpv4Only) +
         ").ServerAddresses -join ','";
}

std::string set_adapter_dns_servers_script(std::string_view name,
                                           const std::vector<std::string>& servers) {
  std::string list;
  for (const std::string& server : servers) {
    if (!list.empty()) list += ',';
    list += powershell_literal(server);
  }
  return dns_pipeline(name) + "-ServerAddresses (" + list + ") -ErrorAction Stop";
}

std::string reset_adapter_dns_servers_script(std::string_view name) {
  return dns_pipeline(name) + "-ResetServerAddresses -ErrorAction Stop";
}

std::string bbr2_probe_script() {
  return "$p = (Get-Command Set-NetTCPSetting).Parameters['CongestionProvider']; if ($p -and "
         "$p.ParameterType.IsEnum -and ([Enum]::GetNames($p.ParameterType) -contains 'BBR2')) "
         "{ 'yes' } else { 'no' }";
}

std::string read_tcp_congestion_provider_script(std::string_view setting_name) {
  return "(Get-NetTCPSetting -SettingName " + std::string(setting_name) +
         " -ErrorAction Stop).CongestionProvider";
}

std::string set_tcp_congestion_provider_script(std::string_view setting_name,
                                               std::string_view provider) {
  return "Set-NetTCPSetting -SettingName " + std::string(setting_name) + " -CongestionProvider " +
         std::string(provider) + " -ErrorAction Stop";
}

}  // namespace zintrel
