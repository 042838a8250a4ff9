#include "special_tweaks/power_access.h"

#include <set>
#include <span>

#include "common/hex.h"
#include "common/text.h"
#include "common/utf.h"
#include "registry/registry_access.h"
#include "rollback/snapshot_validation.h"
#include "system_tools/tool_runner.h"

namespace zintrel {
namespace {

constexpr std::uint32_t kMaximumCpuSetLength = 1024 * 1024;

// Unicode's White_Space characters.
bool is_white_space(long code_point) {
  return (code_point >= 0x09 && code_point <= 0x0D) || code_point == 0x20 || code_point == 0x85 ||
         code_point == 0xA0 || code_point == 0x1680 ||
         (code_point >= 0x2000 && code_point <= 0x200A) || code_point == 0x2028 ||
         code_point == 0x2029 || code_point == 0x202F || code_point == 0x205F ||
         code_point == 0x3000;
}

// Split at every "-": exactly five pieces of 8, 4, 4, 4 and 12 ASCII hexadecimal digits.
bool is_guid_word(std::string_view word) {
  constexpr std::size_t kPieces[] = {8, 4, 4, 4, 12};
  for (std::size_t i = 0; i < std::size(kPieces); ++i) {
    const std::size_t dash = word.find('-');
    const std::string_view piece = word.substr(0, dash);
    if (piece.size() != kPieces[i]) return false;
    for (const char c : piece) {
      if (hex_digit_value(c) < 0) return false;
    }
    const bool last = i + 1 == std::size(kPieces);
    if (last != (dash == std::string_view::npos)) return false;
    if (!last) word.remove_prefix(dash + 1);
  }
  return true;
}

std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
         std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

// The CPU sets' distinct efficiency classes, walked as Windows lays the records out.
Result<std::set<std::uint8_t>> efficiency_classes(platform::PowerPolicy& policy) {
  const std::uint32_t needed = policy.get_system_cpu_set_information({}).returned_length;
  if (needed == 0 || needed > kMaximumCpuSetLength) {
    return Fail("CPU scheduling topology could not be read");
  }
  std::vector<std::uint8_t> buffer((needed + 7) / 8 * 8, 0);
  const platform::CpuSetAnswer answer = policy.get_system_cpu_set_information(buffer);
  if (!answer.succeeded || answer.returned_length > buffer.size()) {
    return Fail("CPU scheduling topology changed; try again");
  }
  const std::span<const std::uint8_t> records(buffer.data(), answer.returned_length);
  std::set<std::uint8_t> classes;
  for (std::size_t offset = 0; offset < records.size();) {
    if (records.size() - offset < 8) return Fail("Incomplete CPU topology");
    const std::uint32_t size = u32_at(records, offset);
    if (size < platform::kCpuSetRecordSize || size > records.size() - offset) {
      return Fail("Invalid CPU topology record");
    }
    if (u32_at(records, offset + 4) == 0) {
      classes.insert(records[offset + platform::kCpuSetEfficiencyClassOffset]);
    }
    offset += size;
  }
  return classes;
}

struct SettingGuids {
  platform::PowerGuid plan;
  platform::PowerGuid subgroup;
  platform::PowerGuid setting;
};

Result<SettingGuids> parse_setting_guids(std::string_view plan, const PowerTweak& row) {
  auto scheme = parse_power_guid(plan);
  if (!scheme.ok()) return Fail(std::move(scheme).error());
  auto subgroup = parse_power_guid(row.subgroup_guid);
  if (!subgroup.ok()) return Fail(std::move(subgroup).error());
  auto setting = parse_power_guid(row.setting_guid);
  if (!setting.ok()) return Fail(std::move(setting).error());
  return SettingGuids{*scheme, *subgroup, *setting};
}

Result<std::optional<std::uint32_t>> read_index_value(platform::Registry& registry,
                                                      const std::string& key,
                                                      std::string_view name) {
  auto value = read_registry_value(registry, platform::RegistryHive::local_machine, key, name);
  if (!value.ok()) return Fail(std::move(value).error());
  if (!*value) return std::optional<std::uint32_t>();
  const RegistryValue::Dword* dword = (*value)->as_dword();
  if (dword == nullptr) return Fail("expected a DWORD registry value");
  return std::optional<std::uint32_t>(dword->value);
}

}  // namespace

Result<std::string> run_powercfg(const std::vector<std::string>& arguments) {
  auto output = system_tool_output("powercfg", arguments);
  if (!output.ok()) return Fail("could not run powercfg: " + output.error());
  if (output->exit_code != 0) {
    return Fail("powercfg returned an error: " + utf8_lossy_per_sequence(output->stderr_bytes));
  }
  return utf8_lossy_per_sequence(output->stdout_bytes);
}

Result<std::string> find_power_scheme_guid(std::string_view output) {
  std::size_t word_start = 0;
  for (std::size_t at = 0; at <= output.size();) {
    Utf8Char character{0x20, 1};  // the end of the output ends the last word
    if (at < output.size()) character = decode_utf8_char(output, at);
    if (is_white_space(character.code_point)) {
      const std::string_view word = output.substr(word_start, at - word_start);
      if (is_guid_word(word)) return std::string(word);
      word_start = at + character.length;
    }
    at += character.length;
  }
  return Fail("could not read the active power plan");
}

Result<std::string> active_power_scheme() {
  auto output = run_powercfg({"/getactivescheme"});
  if (!output.ok()) return Fail(std::move(output).error());
  return find_power_scheme_guid(*output);
}

bool is_same_scheme(std::string_view a, std::string_view b) {
  return equals_ignoring_ascii_case(a, b);
}

Status activate_power_scheme_verified(std::string_view scheme, std::string_view unverified) {
  if (auto set = run_powercfg({"/setactive", std::string(scheme)}); !set.ok()) {
    return Fail(std::move(set).error());
  }
  auto active = active_power_scheme();
  if (!active.ok()) return Fail(std::move(active).error());
  if (!is_same_scheme(*active, scheme)) return Fail(std::string(unverified));
  return Ok();
}

Status set_power_value_index(std::string_view index_switch, std::string_view plan,
                             std::string_view subgroup, std::string_view setting,
                             std::string_view value) {
  auto set = run_powercfg({std::string(index_switch), std::string(plan), std::string(subgroup),
                           std::string(setting), std::string(value)});
  if (!set.ok()) return Fail(std::move(set).error());
  return Ok();
}

Status refresh_active_power_scheme() {
  auto refreshed = run_powercfg({"/setactive", "scheme_current"});
  if (!refreshed.ok()) return Fail(std::move(refreshed).error());
  return Ok();
}

std::string power_override_key(std::string_view plan, std::string_view subgroup,
                               std::string_view setting) {
  std::string key(kPowerSchemesKey);
  key.append(plan).append("\\").append(subgroup).append("\\").append(setting);
  return key;
}

Result<PowerOverride> read_power_override(platform::Registry& registry, std::string_view plan,
                                          std::string_view subgroup, std::string_view setting) {
  const std::string key = power_override_key(plan, subgroup, setting);
  auto ac = read_index_value(registry, key, "ACSettingIndex");
  if (!ac.ok()) return Fail(std::move(ac).error());
  auto dc = read_index_value(registry, key, "DCSettingIndex");
  if (!dc.ok()) return Fail(std::move(dc).error());
  return PowerOverride{*ac, *dc};
}

Result<PowerOverride> read_power_override(std::string_view plan, std::string_view subgroup,
                                          std::string_view setting) {
  return read_power_override(platform::system_registry(), plan, subgroup, setting);
}

Result<platform::PowerGuid> parse_power_guid(std::string_view text) {
  if (!is_guid(text)) return Fail("Invalid power policy GUID");
  const auto guid = platform::power_guid_from_hex(text);
  if (!guid) return Fail("Invalid GUID");
  return *guid;
}

Status power_call_result(std::uint32_t status) {
  if (status == 0) return Ok();
  return Fail("Windows power policy error " + std::to_string(status) +
              "; the setting may be unavailable or managed by an administrator");
}

Result<std::string> query_active_scheme(platform::PowerPolicy& policy) {
  const platform::ActiveSchemeAnswer answer = policy.get_active_scheme();
  if (auto called = power_call_result(answer.status); !called.ok()) return Fail(called.error());
  if (!answer.scheme) return Fail("Windows did not return a power scheme");
  return platform::power_guid_text(*answer.scheme);
}

Result<std::uint32_t> read_ac_power_index(platform::PowerPolicy& policy, std::string_view plan,
                                          const PowerTweak& row) {
  auto guids = parse_setting_guids(plan, row);
  if (!guids.ok()) return Fail(std::move(guids).error());
  const platform::PowerIndexAnswer answer =
      policy.read_ac_value_index(guids->plan, guids->subgroup, guids->setting);
  if (auto called = power_call_result(answer.status); !called.ok()) return Fail(called.error());
  if (answer.value > row.upper_bound) return Fail("Windows returned an unsupported policy value");
  return answer.value;
}

Status write_ac_power_index(platform::PowerPolicy& policy, std::string_view plan,
                            const PowerTweak& row, std::uint32_t value) {
  auto guids = parse_setting_guids(plan, row);
  if (!guids.ok()) return Fail(std::move(guids).error());
  // A plan the user deleted since the apply gets a text that says the snapshot stays, before
  // anything is written.
  if (!platform::system_registry()
           .open_key(platform::RegistryHive::local_machine,
                     std::string(kPowerSchemesKey) + std::string(plan),
                     platform::RegistryAccess::read)
           .ok()) {
    return Fail("The original power plan no longer exists; recovery data was retained");
  }
  if (value > row.upper_bound) return Fail("Power policy is outside its allowed range");
  if (auto written = power_call_result(
          policy.write_ac_value_index(guids->plan, guids->subgroup, guids->setting, value));
      !written.ok()) {
    return written;
  }
  auto read_back = read_ac_power_index(policy, plan, row);
  if (!read_back.ok()) return Fail(std::move(read_back).error());
  if (*read_back != value) return Fail("Windows did not retain the requested power policy");
  return Ok();
}

Status reactivate_scheme_if_active(platform::PowerPolicy& policy, std::string_view plan) {
  auto active = query_active_scheme(policy);
  if (!active.ok()) return Fail(std::move(active).error());
  if (!is_same_scheme(*active, plan)) return Ok();
  auto guid = parse_power_guid(plan);
  if (!guid.ok()) return Fail(std::move(guid).error());
  return power_call_result(policy.set_active_scheme(*guid));
}

Status check_power_setting_supported(platform::PowerPolicy& policy, std::string_view plan,
                                     const PowerTweak& row) {
  if (row.needs_efficiency_classes) {
    auto classes = efficiency_classes(policy);
    if (!classes.ok()) return Fail(std::move(classes).error());
    if (classes->size() < 2) {
      return Fail(
          "This setting requires a CPU with different efficiency classes. No settings were "
          "changed.");
    }
  }
  auto index = read_ac_power_index(policy, plan, row);
  if (!index.ok()) return Fail(std::move(index).error());
  return Ok();
}

}  // namespace zintrel
