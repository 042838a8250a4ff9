// The tweak `privacy_dns`: the IPv4 DNS servers of the first adapter that is up become 1.1.1.1
// and 1.0.0.1; the rollback puts back exactly what the adapter had, automatic servers or the
// same static list in the same order. Reading and changing go through PowerShell; only whether
// the servers are automatic or static is read from the adapter's TCP/IP interface key
// (`NameServer`, blank or missing when automatic).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "rollback/tweak_sequences.h"

namespace zintrel {

// How an adapter gets its IPv4 DNS servers: automatically (no list), or from a static list of 1
// to 16 addresses in dotted-decimal form, in the order Windows keeps them.
struct AdapterDnsConfig {
  bool automatic = true;
  std::vector<std::string> servers;

  friend bool operator==(const AdapterDnsConfig&, const AdapterDnsConfig&) = default;
};

// The configuration a `NameServer` value describes. Blank (or Unicode white space only):
// automatic. Otherwise the pieces between commas, semicolons and Unicode white space are IPv4
// addresses, each kept in its normal text ("The adapter has an unsupported DNS configuration"
// for a piece that is not one); only separators, or more than 16 addresses, is "Invalid DNS
// configuration". Pure.
[[nodiscard]] Result<AdapterDnsConfig> parse_name_server_value(std::string_view value);

// Runs `script` with PowerShell and waits. Exit code 0: standard output, decoded and trimmed.
// Any other exit code: an error whose text is standard error, decoded and trimmed (empty when
// PowerShell wrote nothing there). "could not run PowerShell: <runner error>" when it could not
// be run.
[[nodiscard]] Result<std::string> run_dns_powershell(std::string_view script);

// The adapter's configuration: its interface GUID from PowerShell ("The network adapter could
// not be identified" unless it is a GUID once braces at both ends are stripped), then the
// `NameServer` value of its interface key in HKLM (missing counts as blank; the key's and other
// read failures are the system error's text), read by parse_name_server_value.
[[nodiscard]] Result<AdapterDnsConfig> read_adapter_dns_config(std::string_view adapter);

// The IPv4 servers the adapter uses now, as PowerShell lists them; the script's error unchanged.
[[nodiscard]] Result<std::vector<std::string>> read_adapter_dns_servers(std::string_view adapter);

// Records the adapter's configuration (name, servers, automatic flag), sets the two servers and
// verifies them, all under the store's lock. A store that holds a snapshot of this tweak without
// the automatic flag (from an earlier version) is refused before anything runs. Errors: the
// store's, the legacy text, the scripts' texts, "no active network interface found", the
// configuration read's texts, save_snapshot's, "DNS configuration could not be verified; the
// snapshot was retained".
[[nodiscard]] TweakOutcome apply_privacy_dns(const std::filesystem::path& store_path);

// Puts back the recorded configuration and verifies it: the static list as listed by PowerShell,
// then the mode and list as the interface key says. Only a verified restore removes the snapshot.
[[nodiscard]] TweakOutcome rollback_privacy_dns(const std::filesystem::path& store_path);

}  // namespace zintrel
