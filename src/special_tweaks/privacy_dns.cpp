/*
 * The apply, under one hold of the store's lock, asks PowerShell for the name of the first adapter
 * that is up and for that adapter's GUID. It reads the NameServer value into an AdapterDnsConfig
 * and records that as a Dns snapshot. It then writes the two servers and checks them as PowerShell
 * lists them. The rollback resets automatic mode or writes the recorded static list back, then
 * checks the registry's view of the mode and list. The adapter name that read_current finds
 * reaches change through the shared closure variable, so change relies on read_current having run
 * first. A stored snapshot without the automatic flag blocks both the apply and the rollback.
 */
#include "special_tweaks/privacy_dns.h"

#include <cstdint>
#include <memory>

#include "common/text.h"
#include "common/unicode_props.h"
#include "common/utf.h"
#include "platform/error_messages.h"
#include "platform/registry.h"
#include "rollback/rollback_store.h"
#include "rollback/snapshot_validation.h"
#include "rollback/tweak_sequences.h"
#include "special_tweaks/network_scripts.h"
#include "system_tools/powershell.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kPrivacyDnsId = "privacy_dns";
constexpr std::string_view kInterfaceKeyPrefix =
    "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";
// The upper bound parse_name_server_value accepts; a NameServer value holding 17 addresses fails
// as an invalid configuration.
constexpr std::size_t kMaxServers = 16;
constexpr char kLegacySnapshot[] =
    "This legacy DNS snapshot does not record automatic versus static configuration. Recovery "
    "data was retained for manual review; no settings were changed.";
constexpr std::uint32_t kUnsupportedType = 1630;  // ERROR_UNSUPPORTED_TYPE

// A function-local static, so the write and its verification compare against one list; the
// verification compares vectors element by element, so order counts.
const std::vector<std::string>& privacy_servers() {
  static const std::vector<std::string> servers = {"1.1.1.1", "1.0.0.1"};
  return servers;
}

// The length of the separator at byte `at` (a comma, a semicolon or any Unicode white space),
// or 0 when a piece goes on there. A byte that is not valid UTF-8 belongs to a piece.
std::size_t separator_length(std::string_view text, std::size_t at) {
  const Utf8Char decoded = decode_utf8_char(text, at);
  // Invalid bytes stay inside a piece, so normal_ipv4 later rejects that piece instead of the scan
  // splitting on them.
  if (decoded.code_point < 0) return 0;
  const auto code_point = static_cast<char32_t>(decoded.code_point);
  const bool separates =
      code_point == U',' || code_point == U';' || is_unicode_white_space(code_point);
  return separates ? decoded.length : 0;
}

// Four decimal numbers of at most three digits, each up to 255, joined by dots; written back
// without leading zeros.
std::optional<std::string> normal_ipv4(std::string_view text) {
  std::string normal;
  int parts = 0;
  for (;;) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    if (part.empty() || part.size() > 3) return std::nullopt;
    unsigned value = 0;
    for (const char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // The three-digit cap keeps value at most 999, so it cannot overflow; the count check stops at
    // a fifth part.
    if (value > 255 || ++parts > 4) return std::nullopt;
    if (!normal.empty()) normal += '.';
    normal += std::to_string(value);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  // Fewer than four parts, such as "1.2.3", reach here and fail.
  if (parts != 4) return std::nullopt;
  return normal;
}

// A REG_SZ or REG_EXPAND_SZ value's text without its trailing NULs.
Result<std::string> registry_text(const platform::RegistryData& data) {
  // Only the two text types are read; any other type fails with the system's text for the
  // unsupported-type error.
  if (data.type != platform::kRegSz && data.type != platform::kRegExpandSz) {
    return Fail(platform::windows_error(kUnsupportedType).text());
  }
  // Strict conversion: UTF-16 that does not convert is refused with the invalid-data text rather
  // than patched.
  auto text = utf16le_to_utf8_strict(data.bytes);
  if (!text) return Fail(platform::windows_error(13).text());  // ERROR_INVALID_DATA
  return std::move(*text);
}

// The NameServer value of the interface key; a missing value reads as blank.
Result<std::string> name_server_value(std::string_view guid) {
  // The GUID arrives without braces (strip_braces, then is_guid), so the braces are added back to
  // form the interface subkey name.
  const std::string path = std::string(kInterfaceKeyPrefix) + "{" + std::string(guid) + "}";
  auto key = platform::system_registry().open_key(platform::RegistryHive::local_machine, path,
                                                  platform::RegistryAccess::read);
  if (!key.ok()) return Fail(key.error().text());
  auto data = (*key)->query_value("NameServer");
  if (!data.ok()) {
    // A missing value is the automatic case and becomes the blank string that
    // parse_name_server_value maps to automatic; other query failures, and failing to open the
    // key, return the system error's text.
    if (data.error().is_not_found()) return std::string();
    return Fail(data.error().text());
  }
  return registry_text(*data);
}

// Removes every leading and trailing brace, not just one pair: "{{x}}" becomes "x".
std::string_view strip_braces(std::string_view text) {
  while (!text.empty() && (text.front() == '{' || text.front() == '}')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '{' || text.back() == '}')) text.remove_suffix(1);
  return text;
}

// Without the flag a snapshot cannot tell an automatic configuration from a static one, so it is
// treated as legacy.
bool is_legacy(const SnapshotEntry::Dns& dns) { return !dns.previous_automatic.has_value(); }

// The apply refuses while such a snapshot is stored, so it stays in the store for manual review.
bool holds_legacy_snapshot(const LockedStore& locked) {
  const auto stored = get_snapshot(locked, kPrivacyDnsId);
  if (!stored) return false;
  const SnapshotEntry::Dns* dns = stored->as<SnapshotEntry::Dns>();
  return dns != nullptr && is_legacy(*dns);
}

Status restore_dns(const SnapshotEntry::Dns& recorded) {
  // Refused before any script runs, so nothing on the adapter changes.
  if (is_legacy(recorded)) return Fail(kLegacySnapshot);
  const bool automatic = *recorded.previous_automatic;
  // Automatic mode is restored by the reset script; the static case writes the recorded list and
  // compares PowerShell's listing with it, order included.
  if (automatic) {
    if (auto reset = run_dns_powershell(reset_adapter_dns_servers_script(recorded.interface));
        !reset.ok()) {
      return Fail(std::move(reset).error());
    }
  } else {
    if (auto set = run_dns_powershell(
            set_adapter_dns_servers_script(recorded.interface, recorded.previous_servers));
        !set.ok()) {
      return Fail(std::move(set).error());
    }
    auto servers = read_adapter_dns_servers(recorded.interface);
    if (!servers.ok()) return Fail(std::move(servers).error());
    if (*servers != recorded.previous_servers) {
      return Fail("restored DNS addresses could not be verified; the snapshot was retained");
    }
  }
  // Both cases are then checked against the registry; for automatic the parsed list is empty,
  // which matches the empty previous_servers an automatic record holds.
  auto config = read_adapter_dns_config(recorded.interface);
  if (!config.ok()) return Fail(std::move(config).error());
  if (config->automatic != automatic || config->servers != recorded.previous_servers) {
    return Fail("Restored DNS mode could not be verified; recovery data was retained");
  }
  return Ok();
}

}  // namespace

Result<AdapterDnsConfig> parse_name_server_value(std::string_view value) {
  AdapterDnsConfig config;
  // A value that is blank or only white space returns the defaults: automatic with no servers.
  if (trim_unicode_white_space(value).empty()) return config;
  config.automatic = false;
  std::size_t at = 0;
  while (at < value.size()) {
    if (const std::size_t length = separator_length(value, at); length != 0) {
      at += length;
      continue;
    }
    std::size_t end = at;
    // A piece ends at the next separator; stepping by the decoded length keeps multi-byte
    // characters whole.
    while (end < value.size() && separator_length(value, end) == 0) {
      end += decode_utf8_char(value, end).length;
    }
    auto address = normal_ipv4(value.substr(at, end - at));
    if (!address) return Fail("The adapter has an unsupported DNS configuration");
    config.servers.push_back(std::move(*address));
    at = end;
  }
  // The list is empty here only when the value held separators other than white space and no
  // piece, such as ",;".
  if (config.servers.empty() || config.servers.size() > kMaxServers) {
    return Fail("Invalid DNS configuration");
  }
  return config;
}

Result<std::string> run_dns_powershell(std::string_view script) {
  auto output = run_powershell_script(script);
  if (!output.ok()) return Fail("could not run PowerShell: " + output.error());
  if (output->exit_code != 0) return Fail(powershell_text(output->stderr_bytes));
  return powershell_text(output->stdout_bytes);
}

Result<AdapterDnsConfig> read_adapter_dns_config(std::string_view adapter) {
  // PowerShell only turns the adapter name into a GUID; the mode and the list come from the
  // registry value.
  auto printed = run_dns_powershell(adapter_guid_script(adapter));
  if (!printed.ok()) return Fail(std::move(printed).error());
  const std::string_view guid = strip_braces(*printed);
  if (!is_guid(guid)) return Fail("The network adapter could not be identified");
  auto value = name_server_value(guid);
  if (!value.ok()) return Fail(std::move(value).error());
  return parse_name_server_value(*value);
}

Result<std::vector<std::string>> read_adapter_dns_servers(std::string_view adapter) {
  auto listed = run_dns_powershell(adapter_dns_servers_script(adapter));
  if (!listed.ok()) return Fail(std::move(listed).error());
  std::vector<std::string> servers;
  std::string_view rest = *listed;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view piece = trim_ascii_whitespace(rest.substr(0, comma));
    if (!piece.empty()) servers.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return servers;
}

TweakOutcome apply_privacy_dns(const fs::path& store_path) {
  // The lock taken here is handed to run_apply_sequence, so the legacy check and the whole
  // sequence share one hold of the store.
  auto locked = open_rollback_store(store_path);
  if (!locked.ok()) return Fail(std::move(locked).error());
  if (holds_legacy_snapshot(*locked)) return Fail(kLegacySnapshot);

  std::string adapter;
  // Sets adapter as a side effect; change reads it afterwards, so change is only meaningful after
  // read_current has succeeded.
  const auto read_current = [&]() -> Result<SnapshotEntry> {
    auto name = run_dns_powershell(active_adapter_name_script());
    if (!name.ok()) return Fail(std::move(name).error());
    if (name->empty()) return Fail("no active network interface found");
    adapter = std::move(*name);
    auto config = read_adapter_dns_config(adapter);
    if (!config.ok()) return Fail(std::move(config).error());
    // The automatic flag is always filled in here, so a snapshot this apply records is never
    // legacy.
    return SnapshotEntry(SnapshotEntry::Dns{.interface = adapter,
                                            .previous_servers = std::move(config->servers),
                                            .previous_automatic = config->automatic});
  };
  const auto change = [&]() -> Status {
    if (auto set = run_dns_powershell(set_adapter_dns_servers_script(adapter, privacy_servers()));
        !set.ok()) {
      return Fail(std::move(set).error());
    }
    auto servers = read_adapter_dns_servers(adapter);
    if (!servers.ok()) return Fail(std::move(servers).error());
    // Compared in order with the privacy list: an adapter that reports the two servers in another
    // order, or adds others, fails the check.
    if (*servers != privacy_servers()) {
      return Fail("DNS configuration could not be verified; the snapshot was retained");
    }
    return Ok();
  };
  return run_apply_sequence(*locked, kPrivacyDnsId, read_current, change);
}

TweakOutcome rollback_privacy_dns(const fs::path& store_path) {
  // restore_kind pairs the expected Dns kind with the text used for a snapshot of any other kind.
  return run_rollback_sequence(
      store_path, kPrivacyDnsId,
      restore_kind<SnapshotEntry::Dns>("unexpected snapshot type for DNS", restore_dns));
}

}  // namespace zintrel
