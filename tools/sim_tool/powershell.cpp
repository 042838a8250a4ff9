// powershell.exe, as far as the network tweaks use it: "-NoProfile -NonInteractive -Command
// <script>" with exactly the scripts they send, matched by their fixed text around the values.
// Values in single quotes are read as PowerShell reads them: any of the five quote characters
// (' U+2018 U+2019 U+201A U+201B) ends the literal, and two in a row stand for the first. A
// script of any other shape, such as one whose value ended early and left more script behind,
// runs nothing and is refused.
//
// Adapters and TCP setting templates come from the state file "network", DNS servers from the
// registry (platform/sim/state/sim_network.h); BBR2 is offered from the first Windows 11 build on.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "common/utf.h"
#include "platform/environment.h"
#include "platform/registry.h"
#include "platform/sim/state/sim_network.h"
#include "platform/sim/state/sim_pc.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

using platform::RegistryHive;

// The names Set-NetTCPSetting accepts. set_provider writes the spelling found here, so "cubic" is
// stored as "CUBIC".
constexpr std::array<std::string_view, 7> kProviders = {"Default", "NewReno", "CTCP", "DCTCP",
                                                        "LEDBAT",  "CUBIC",   "BBR2"};

bool is_quote(long code_point) {
  // The ASCII apostrophe plus the four code points U+2018 to U+201B are the five characters that
  // end a single-quoted literal.
  return code_point == '\'' || (code_point >= 0x2018 && code_point <= 0x201B);
}

// Reads a script left to right against its expected shape.
class Shape {
 public:
  // text, literal and word consume from the front of rest_ only when they succeed, so a failed
  // step leaves the position where it was.
  explicit Shape(std::string_view script) : rest_(script) {}

  bool text(std::string_view fixed) {
    if (!rest_.starts_with(fixed)) return false;
    rest_.remove_prefix(fixed.size());
    return true;
  }

  // A single-quoted literal's value.
  std::optional<std::string> literal() {
    // The literal must begin at the very front with one of the quote characters; the opening
    // quote's byte length is skipped, whatever kind it is.
    if (rest_.empty() || !is_quote(decode_utf8_char(rest_, 0).code_point)) return std::nullopt;
    std::size_t at = decode_utf8_char(rest_, 0).length;
    std::string value;
    while (at < rest_.size()) {
      const Utf8Char c = decode_utf8_char(rest_, at);
      if (is_quote(c.code_point)) {
        const std::size_t next = at + c.length;
        // Two quotes in a row stand for one, in any mix of kinds: the first is kept and the second
        // skipped, so 'it''s' yields it's.
        if (next < rest_.size() && is_quote(decode_utf8_char(rest_, next).code_point)) {
          value.append(rest_.substr(at, c.length));
          at = next + decode_utf8_char(rest_, next).length;
          continue;
        }
        // rest_ moves past the closing quote only here, so any text after the value is left for
        // the caller's next step.
        rest_.remove_prefix(next);
        return value;
      }
      value.append(rest_.substr(at, c.length));
      at += c.length;
    }
    return std::nullopt;  // never closed
  }

  // Literals joined by "," without blanks.
  std::optional<std::vector<std::string>> literal_list() {
    std::vector<std::string> values;
    // At least one literal is required, and each "," must be followed by another, so 'a','b' gives
    // {a, b} and a trailing comma fails.
    do {
      auto value = literal();
      if (!value) return std::nullopt;
      values.push_back(std::move(*value));
    } while (text(","));
    return values;
  }

  // A bare name of letters and digits.
  std::optional<std::string> word() {
    std::size_t end = 0;
    // Only ASCII letters and digits end up in a word, so a dash, quote or space stops it; an empty
    // word fails without consuming anything.
    while (end < rest_.size() &&
           ((rest_[end] >= 'A' && rest_[end] <= 'Z') || (rest_[end] >= 'a' && rest_[end] <= 'z') ||
            (rest_[end] >= '0' && rest_[end] <= '9'))) {
      ++end;
    }
    if (end == 0) return std::nullopt;
    std::string name(rest_.substr(0, end));
    rest_.remove_prefix(end);
    return name;
  }

  // Callers require done() so that a match followed by any further script is refused.
  bool done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

void print_line(std::string_view text) { print_output(std::string(text) + "\r\n"); }

// Writes the error text to standard error with a CRLF, and returns exit code 1.
int fail(std::string_view text) {
  print_error(std::string(text) + "\r\n");
  return 1;
}

Json read_or_null(const ToolCall& call, std::string_view name) {
  auto state = platform::sim::read_state(call.root, name);
  // An unreadable state reads as null, which each caller's is_object check treats as having no
  // entries.
  return state.ok() ? std::move(*state) : Json();
}

// The adapter's entry in the network state: the first Up one, or the one named.
std::optional<Json> find_adapter(const ToolCall& call, const std::optional<std::string>& name) {
  const Json network = read_or_null(call, "network");
  if (!network.is_object() || !network["adapters"].is_array()) return std::nullopt;
  for (const Json& adapter : network["adapters"]) {
    // A given name matches ignoring ASCII case. Without a name, the first adapter in file order
    // whose status is exactly "Up" wins.
    if (name ? equals_ignoring_ascii_case(adapter.value("name", ""), *name)
             : adapter.value("status", "") == "Up") {
      return adapter;
    }
  }
  return std::nullopt;
}

int no_adapter(std::string_view command, std::string_view property, std::string_view value) {
  return fail(std::string(command) + " : No MSFT_NetAdapter objects found with property '" +
              std::string(property) + "' equal to '" + std::string(value) +
              "'.  Verify the value of the property and retry.");
}

// The registry is the PC's whose Windows folder started this tool.
platform::Registry& registry_of(const ToolCall& call) {
  // The variable is set before system_registry() is requested, so the registry comes from this
  // call's simulated root.
  platform::set_env("ZINTREL_SIM_ROOT", path_to_utf8(call.root));
  return platform::system_registry();
}

std::optional<std::string> interface_text(const ToolCall& call, const Json& adapter,
                                          std::string_view name) {
  auto key = registry_of(call).open_key(
      RegistryHive::local_machine,
      platform::sim::tcpip_interface_key(adapter.value("interface_guid", "")),
      platform::RegistryAccess::read);
  // A missing key, a missing value or a value that is not REG_SZ all give nullopt; the stored
  // UTF-16LE is converted strictly.
  if (!key.ok()) return std::nullopt;
  auto data = (*key)->query_value(name);
  if (!data.ok() || data->type != platform::kRegSz) return std::nullopt;
  return utf16le_to_utf8_strict(data->bytes);
}

bool set_name_server(const ToolCall& call, const Json& adapter, std::string_view text) {
  // create_key makes the interface key when it is absent, so a write can succeed on an adapter
  // that has never had DNS settings.
  auto key = registry_of(call).create_key(
      RegistryHive::local_machine,
      platform::sim::tcpip_interface_key(adapter.value("interface_guid", "")));
  if (!key.ok()) return false;
  // The terminator is appended so the stored REG_SZ ends in a NUL; an empty list stores only that
  // NUL.
  std::optional<std::vector<std::uint8_t>> bytes = utf8_to_utf16le(text, NulTerminator::append);
  // Text that is not UTF-8 is stored as the empty text: the NUL alone.
  const platform::RegistryData data{platform::kRegSz,
                                    bytes ? std::move(*bytes) : std::vector<std::uint8_t>{0, 0}};
  return (*key)->set_value("NameServer", data).ok();
}

// The servers in use: the static list when there is one, else those DHCP gave.
std::vector<std::string> servers_in_use(const ToolCall& call, const Json& adapter) {
  std::string list = interface_text(call, adapter, "NameServer").value_or("");
  // A static list that is empty or only blanks counts as none, so the DHCP servers show through.
  if (trim_ascii_whitespace(list).empty()) {
    list = interface_text(call, adapter, "DhcpNameServer").value_or("");
  }
  std::vector<std::string> servers;
  std::string piece;
  // Separators are space, comma and semicolon. The appended blank flushes the last piece and empty
  // pieces are dropped, so "a, b;c" gives {a, b, c}.
  for (const char c : list + " ") {
    if (c == ' ' || c == ',' || c == ';') {
      if (!piece.empty()) servers.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  return servers;
}

int print_active_adapter(const ToolCall& call, const char* property) {
  // When no adapter is Up, nothing is printed and the exit code is still 0.
  if (auto adapter = find_adapter(call, std::nullopt)) print_line(adapter->value(property, ""));
  return 0;
}

int adapter_guid(const ToolCall& call, const std::string& name) {
  const auto adapter = find_adapter(call, name);
  if (!adapter) return no_adapter("Get-NetAdapter", "Name", name);
  print_line(adapter->value("interface_guid", ""));
  return 0;
}

int no_dns_adapter(const std::string& name) {
  return fail(
      "Get-DnsClientServerAddress : No MSFT_DNSClientServerAddress objects found with "
      "property 'InterfaceAlias' equal to '" +
      name + "'.  Verify the value of the property and retry.");
}

int dns_servers(const ToolCall& call, const std::string& name) {
  const auto adapter = find_adapter(call, name);
  if (!adapter) return no_dns_adapter(name);
  std::string joined;
  for (const std::string& server : servers_in_use(call, *adapter)) {
    if (!joined.empty()) joined += ',';
    joined += server;
  }
  print_line(joined);
  return 0;
}

int set_dns_servers(const ToolCall& call, const std::string& name,
                    const std::optional<std::vector<std::string>>& servers) {
  const auto adapter = find_adapter(call, name);
  if (!adapter) return no_dns_adapter(name);
  std::string joined;
  // A reset passes nullopt, which stores the empty list and lets servers_in_use fall back to the
  // DHCP servers.
  for (const std::string& server : servers.value_or(std::vector<std::string>{})) {
    // Each server is checked before anything is written. An empty server, or one holding a
    // separator that servers_in_use splits on, is refused with Windows' text.
    if (server.empty() || server.find_first_of(" ,;") != std::string::npos) {
      return fail("Set-DnsClientServerAddress : The parameter is incorrect.");
    }
    if (!joined.empty()) joined += ',';
    joined += server;
  }
  if (!set_name_server(call, *adapter, joined)) {
    return fail("Set-DnsClientServerAddress : The registry could not be changed.");
  }
  return 0;
}

bool bbr2_offered(const ToolCall& call) {
  const Json machine = read_or_null(call, "machine");
  // A missing machine state gives false, and a missing build compares as 0.
  return machine.is_object() && machine.value("build", 0) >= platform::sim::kFirstBbr2Build;
}

int read_provider(const ToolCall& call, const std::string& setting) {
  const Json network = read_or_null(call, "network");
  if (network.is_object() && network["tcp_settings"].is_array()) {
    for (const Json& entry : network["tcp_settings"]) {
      // The first entry whose name matches, ignoring ASCII case, answers; its provider prints as
      // stored, or empty when absent.
      if (equals_ignoring_ascii_case(entry.value("setting_name", ""), setting)) {
        print_line(entry.value("congestion_provider", ""));
        return 0;
      }
    }
  }
  return fail(
      "Get-NetTCPSetting : No MSFT_NetTCPSetting objects found with property "
      "'SettingName' equal to '" +
      setting +
      "'.  Verify the value of the property and "
      "retry.");
}

int set_provider(const ToolCall& call, const std::string& setting, const std::string& provider) {
  std::optional<std::string_view> known;
  for (const std::string_view name : kProviders) {
    // A match that ignores ASCII case picks the table's spelling. BBR2 counts only when the
    // machine's build offers it; otherwise it fails like an unknown name.
    if (equals_ignoring_ascii_case(name, provider) && (name != "BBR2" || bbr2_offered(call))) {
      known = name;
    }
  }
  if (!known) {
    return fail(
        "Set-NetTCPSetting : Cannot process argument transformation on parameter "
        "'CongestionProvider'. Cannot convert value \"" +
        provider + "\".");
  }
  bool found = false;
  auto updated = platform::sim::update_state(call.root, "network", [&](Json& network) -> Status {
    // A state without a tcp_settings array changes nothing and ends as the not-found error below.
    if (!network.is_object() || !network["tcp_settings"].is_array()) return Ok();
    // Every entry with a matching name is changed, not just the first.
    for (Json& entry : network["tcp_settings"]) {
      if (equals_ignoring_ascii_case(entry.value("setting_name", ""), setting)) {
        entry["congestion_provider"] = std::string(*known);
        found = true;
      }
    }
    return Ok();
  });
  // A failed state update reports its error text after the cmdlet's name.
  if (!updated.ok()) return fail("Set-NetTCPSetting : " + updated.error());
  if (!found) {
    return fail(
        "Set-NetTCPSetting : No MSFT_NetTCPSetting objects found with property "
        "'SettingName' equal to '" +
        setting +
        "'.  Verify the value of the property "
        "and retry.");
  }
  return 0;
}

constexpr std::string_view kActiveAdapter =
    "(Get-NetAdapter | Where-Object Status -eq 'Up' | Select-Object -First 1 -ExpandProperty ";
constexpr std::string_view kDnsOf = "Get-DnsClientServerAddress -InterfaceAlias ";
constexpr std::string_view kIpv4 = " -AddressFamily IPv4 -ErrorAction Stop";
// Matched only as this exact text; the answer comes from bbr2_offered.
constexpr std::string_view kBbr2Probe =
    "$p = (Get-Command Set-NetTCPSetting).Parameters['CongestionProvider']; if ($p -and "
    "$p.ParameterType.IsEnum -and ([Enum]::GetNames($p.ParameterType) -contains 'BBR2')) "
    "{ 'yes' } else { 'no' }";

// Runs the script when it has one of the known shapes.
std::optional<int> run_script(const ToolCall& call, std::string_view script) {
  // Fixed scripts are compared whole first. The scripts that carry a value are then tried with a
  // fresh Shape each, so one attempt's progress never affects the next.
  if (script == std::string(kActiveAdapter) + "InterfaceGuid)") {
    return print_active_adapter(call, "interface_guid");
  }
  if (script == std::string(kActiveAdapter) + "Name)") return print_active_adapter(call, "name");
  if (script == kBbr2Probe) {
    print_line(bbr2_offered(call) ? "yes" : "no");
    return 0;
  }
  {
    Shape shape(script);
    std::optional<std::string> name;
    if (shape.text("(Get-NetAdapter -Name ") && (name = shape.literal()) &&
        shape.text(" -ErrorAction Stop).InterfaceGuid.ToString()") && shape.done()) {
      return adapter_guid(call, *name);
    }
  }
  {
    Shape shape(script);
    std::optional<std::string> name;
    // This form starts with "(" and must end at done(), which keeps it apart from the pipeline
    // form below that begins directly with kDnsOf.
    if (shape.text("(") && shape.text(kDnsOf) && (name = shape.literal()) && shape.text(kIpv4) &&
        shape.text(").ServerAddresses -join ','") && shape.done()) {
      return dns_servers(call, *name);
    }
  }
  {
    Shape shape(script);
    std::optional<std::string> name;
    if (shape.text(kDnsOf) && (name = shape.literal()) && shape.text(kIpv4) &&
        shape.text(" | Set-DnsClientServerAddress ")) {
      // reset is a copy, so a failed try at the reset form leaves shape at the point where the
      // -ServerAddresses form can start reading.
      Shape reset = shape;
      if (reset.text("-ResetServerAddresses -ErrorAction Stop") && reset.done()) {
        return set_dns_servers(call, *name, std::nullopt);
      }
      std::optional<std::vector<std::string>> servers;
      if (shape.text("-ServerAddresses (") && (servers = shape.literal_list()) &&
          shape.text(") -ErrorAction Stop") && shape.done()) {
        return set_dns_servers(call, *name, servers);
      }
    }
  }
  {
    Shape shape(script);
    std::optional<std::string> setting;
    // Setting and provider names are bare words, not quoted literals.
    if (shape.text("(Get-NetTCPSetting -SettingName ") && (setting = shape.word()) &&
        shape.text(" -ErrorAction Stop).CongestionProvider") && shape.done()) {
      return read_provider(call, *setting);
    }
  }
  {
    Shape shape(script);
    std::optional<std::string> setting;
    std::optional<std::string> provider;
    if (shape.text("Set-NetTCPSetting -SettingName ") && (setting = shape.word()) &&
        shape.text(" -CongestionProvider ") && (provider = shape.word()) &&
        shape.text(" -ErrorAction Stop") && shape.done()) {
      return set_provider(call, *setting, *provider);
    }
  }
  return std::nullopt;
}

std::optional<int> run_command(const ToolCall& call) {
  const std::vector<std::string>& a = call.arguments;
  // Anything other than these four arguments in this order yields nullopt.
  if (a.size() != 4 || a[0] != "-NoProfile" || a[1] != "-NonInteractive" || a[2] != "-Command") {
    return std::nullopt;
  }
  // A script of no known shape also yields nullopt.
  return run_script(call, a[3]);
}

constexpr Handler kPowershellHandlers[] = {run_command};

}  // namespace

std::span<const Handler> powershell_handlers() {
  // Built once, on the first call, as a function-local static; the returned span views that vector
  // for the rest of the program.
  static const std::vector<Handler> handlers = [] {
    std::vector<Handler> all(std::begin(kPowershellHandlers), std::end(kPowershellHandlers));
    // This file's own handler comes first, then each area's handlers in the order listed.
    for (const std::span<const Handler> area :
         {powershell_notification_handlers(), powershell_drivers_handlers(),
          powershell_drives_handlers(), powershell_profile_handlers(),
          powershell_thermal_handlers(), powershell_processor_handlers()}) {
      all.insert(all.end(), area.begin(), area.end());
    }
    return all;
  }();
  return handlers;
}

}  // namespace zintrel::sim_tool
