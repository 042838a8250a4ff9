/*
 * Answers the simulated PC's power queries and changes from its HKLM registry, and seeds a new
 * PC's power keys and "power" state. Reads go through query, which turns a missing key or value
 * into nullopt, so callers can tell absence apart from failure. REG_DWORD and REG_SZ data are
 * checked for type and size before use. Each plan operation checks the plan key first with
 * require_key, so a missing plan gives code 2. Writes consult the "power" state's flags before the
 * registry: a false flag reports success and changes nothing.
 */
#include "platform/sim/state/sim_power.h"

#include <array>
#include <vector>

#include "common/text.h"
#include "common/utf.h"
#include "platform/error_messages.h"
#include "platform/registry.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_registry_form.h"

namespace zintrel::platform::sim {
namespace {

// The header's codes: 2 for a missing plan, setting or default, and 13 for data of the wrong type,
// size or encoding.
constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kInvalidData = 13;

constexpr char kActiveSchemeValue[] = "ActivePowerScheme";
constexpr char kFriendlyNameValue[] = "FriendlyName";

// A setting's defaults in the three standard plans, as {AC, DC}.
struct DefaultSetting {
  // Together these name the key PowerSettings\<subgroup>\<setting>, built by setting_key.
  std::string_view subgroup;
  std::string_view setting;
  // Each array is {AC, DC}: index 0 is written as ACSettingIndex and index 1 as DCSettingIndex.
  std::array<std::uint32_t, 2> balanced;
  std::array<std::uint32_t, 2> high_performance;
  std::array<std::uint32_t, 2> power_saver;
};

// The subgroup shared by six of the eight entries below.
constexpr std::string_view kProcessor = "54533251-82be-4824-96c1-47b60b740d00";

// The settings the program changes: the power-setting table's five, then processor boost mode,
// minimum processor state and core-parking minimum cores.
constexpr DefaultSetting kDefaultSettings[] = {
    {kProcessor, "36687f9e-e3a5-4dbf-b1dc-15eb381c6863", {25, 50}, {0, 0}, {100, 100}},
    {"501a4d13-42af-4429-9fd1-a8218c268e20",
     "ee12f906-d277-404b-b6da-e5fa1a576df5",
     {1, 2},
     {0, 0},
     {2, 2}},
    {"2a737441-1930-4402-8d77-b2bebba308a3",
     "48e6b7a6-50f5-4782-a5d4-53bb8f07e226",
     {1, 1},
     {1, 1},
     {1, 1}},
    {kProcessor, "bae08b81-2d5e-4688-ad6a-13243356654b", {5, 5}, {5, 5}, {5, 5}},
    {kProcessor, "93b8b6dc-0698-4d1c-9ee4-0644e900c85d", {5, 5}, {5, 5}, {5, 5}},
    {kProcessor, "be337238-0d82-4146-a960-4f3749d470c7", {1, 1}, {2, 2}, {0, 0}},
    {kProcessor, "893dee8e-2bef-41e0-89c6-b55d0929964c", {5, 5}, {100, 100}, {5, 5}},
    {kProcessor, "0cc5b647-c1df-4637-891a-dec35c318583", {10, 10}, {100, 100}, {10, 10}},
};

// The registry's file form, for the defaults of a new PC, and its raw values.
using registry_form::dword_data;
using registry_form::file_value;
using registry_form::key_at;
using registry_form::subkey;
using registry_form::sz_data;

// Assembles the four bytes little-endian: bytes {0x2C, 0x01, 0, 0} give 0x012C = 300. A type other
// than REG_DWORD, or a length other than 4, fails with 13.
SysResult<std::uint32_t> dword_of(const RegistryData& data) {
  if (data.type != kRegDword || data.bytes.size() != 4) return Fail(windows_error(kInvalidData));
  return std::uint32_t{data.bytes[0]} | std::uint32_t{data.bytes[1]} << 8 |
         std::uint32_t{data.bytes[2]} << 16 | std::uint32_t{data.bytes[3]} << 24;
}

// Decodes the bytes as UTF-16LE strictly, so malformed text fails with 13.
SysResult<std::string> sz_of(const RegistryData& data) {
  if (data.type != kRegSz) return Fail(windows_error(kInvalidData));
  auto text = utf16le_to_utf8_strict(data.bytes);
  if (!text) return Fail(windows_error(kInvalidData));
  return std::move(*text);
}

const char* index_value_name(PowerSide side) {
  return side == PowerSide::ac ? "ACSettingIndex" : "DCSettingIndex";
}

std::string scheme_key(std::string_view plan) {
  return std::string(kPowerSchemesKey) + "\\" + std::string(plan);
}

// For subgroup S and setting T this gives PowerSettings\S\T. Its DefaultPowerSchemeValues subkey
// holds one subkey per plan.
std::string setting_key(std::string_view subgroup, std::string_view setting) {
  return std::string(kPowerSettingsKey) + "\\" + std::string(subgroup) + "\\" +
         std::string(setting);
}

// A value of a key; nullopt when the key or the value does not exist.
SysResult<std::optional<RegistryData>> query(std::string_view path, std::string_view name) {
  auto key = system_registry().open_key(RegistryHive::local_machine, path, RegistryAccess::read);
  if (!key.ok()) {
    // A missing key reads as absent, just like a missing value, so not-found never leaves this
    // function; any other error passes through.
    if (key.error().is_not_found()) return std::optional<RegistryData>();
    return Fail(std::move(key).error());
  }
  auto data = (*key)->query_value(name);
  if (!data.ok()) {
    if (data.error().is_not_found()) return std::optional<RegistryData>();
    return Fail(std::move(data).error());
  }
  return std::optional<RegistryData>(std::move(*data));
}

SysResult<bool> key_exists(std::string_view path) {
  auto key = system_registry().open_key(RegistryHive::local_machine, path, RegistryAccess::read);
  if (key.ok()) return true;
  if (key.error().is_not_found()) return false;
  return Fail(std::move(key).error());
}

// Turns absence into code 2 and passes any other open failure through unchanged.
SysStatus require_key(std::string_view path) {
  auto exists = key_exists(path);
  if (!exists.ok()) return Fail(std::move(exists).error());
  if (!*exists) return Fail(windows_error(kFileNotFound));
  return {};
}

// A flag reads false only when it is present as a JSON boolean false. A missing key, a state that
// is not an object, or a value of another type all read as true.
bool flag_of(const Json& state, const char* name) {
  const auto it = state.is_object() ? state.find(name) : state.end();
  return it == state.end() || !it->is_boolean() || it->get<bool>();
}

// Reads the state file on every call, so a flag changed by another process takes effect at once.
SysResult<bool> state_flag(const char* name) {
  auto state = power_state();
  if (!state.ok()) return Fail(std::move(state).error());
  return flag_of(*state, name);
}

}  // namespace

// Eight entries of class 1 followed by four of class 0 give twelve logical processors, the
// performance ones first.
Json default_power_state() {
  Json classes = Json::array();
  for (int i = 0; i < 8; ++i) classes.push_back(1);
  for (int i = 0; i < 4; ++i) classes.push_back(0);
  return Json{{"settings_stick", true},
              {"plan_changes_stick", true},
              {"cpu_sets", Json{{"efficiency_classes", std::move(classes)}, {"buffer", "windows"}}},
              {"processor_power", Json{{"status", 0}, {"max_mhz", 4700}, {"current_mhz", 3600}}}};
}

void add_default_power_keys(Json& hklm) {
  struct Plan {
    const char* guid;
    const char* name;
  };
  constexpr Plan kPlans[] = {{kBalancedScheme, "Balanced"},
                             {kHighPerformanceScheme, "High performance"},
                             {kPowerSaverScheme, "Power saver"}};
  Json& schemes = key_at(hklm, kPowerSchemesKey);
  // Seeds the Balanced GUID text as the active plan, before any plan subkey is added.
  schemes["values"].push_back(file_value(kActiveSchemeValue, sz_data(kBalancedScheme)));
  for (const Plan& plan : kPlans) {
    subkey(schemes, plan.guid)["values"].push_back(
        file_value(kFriendlyNameValue, sz_data(plan.name)));
  }
  for (const DefaultSetting& setting : kDefaultSettings) {
    Json& defaults = subkey(key_at(hklm, setting_key(setting.subgroup, setting.setting)),
                            "DefaultPowerSchemeValues");
    // values[i] pairs with kPlans[i], so both lists must keep the order Balanced, High
    // performance, Power saver.
    const std::array<std::uint32_t, 2>* values[] = {&setting.balanced, &setting.high_performance,
                                                    &setting.power_saver};
    for (std::size_t i = 0; i < std::size(kPlans); ++i) {
      Json& plan = subkey(defaults, kPlans[i].guid);
      // For example, the first table entry gives Balanced ACSettingIndex 25 and DCSettingIndex 50.
      plan["values"].push_back(file_value("ACSettingIndex", dword_data((*values[i])[0])));
      plan["values"].push_back(file_value("DCSettingIndex", dword_data((*values[i])[1])));
    }
  }
}

SysResult<Json> power_state() {
  auto state = read_state(kPowerState);
  // Any read failure comes back as code 1016 wrapped around the underlying error.
  if (!state.ok()) return Fail(make_system_error(1016, state.error()));
  return std::move(*state);
}

// Gives the stored text exactly as stored, without lower-casing it or checking it is a GUID; data
// that is not REG_SZ gives 13.
SysResult<std::optional<std::string>> active_scheme_text() {
  auto data = query(kPowerSchemesKey, kActiveSchemeValue);
  if (!data.ok()) return Fail(std::move(data).error());
  if (!*data) return std::optional<std::string>();
  auto text = sz_of(**data);
  if (!text.ok()) return Fail(std::move(text).error());
  return std::optional<std::string>(std::move(*text));
}

SysResult<std::string> scheme_friendly_name(std::string_view plan) {
  // Checking the plan key first makes a missing plan give 2, while an existing plan without
  // FriendlyName gives "".
  if (auto exists = require_key(scheme_key(plan)); !exists.ok()) return Fail(exists.error());
  auto data = query(scheme_key(plan), kFriendlyNameValue);
  if (!data.ok()) return Fail(std::move(data).error());
  if (!*data) return std::string();
  return sz_of(**data);
}

SysStatus activate_scheme(std::string_view plan) {
  // The plan must exist even when plan changes do not stick, so a missing plan still fails with 2.
  if (auto exists = require_key(scheme_key(plan)); !exists.ok()) return exists;
  auto sticks = state_flag("plan_changes_stick");
  if (!sticks.ok()) return Fail(std::move(sticks).error());
  if (!*sticks) return {};
  auto key = system_registry().open_key(RegistryHive::local_machine, kPowerSchemesKey,
                                        RegistryAccess::query_and_set);
  if (!key.ok()) return Fail(std::move(key).error());
  // The text is stored lower-cased, so upper-case Balanced GUID text is stored the same as the
  // seeded value.
  return (*key)->set_value(kActiveSchemeValue, sz_data(ascii_lower(plan)));
}

SysResult<std::uint32_t> read_value_index(std::string_view plan, std::string_view subgroup,
                                          std::string_view setting, PowerSide side) {
  if (auto exists = require_key(scheme_key(plan)); !exists.ok()) return Fail(exists.error());
  // The plan's own override sits under PowerSchemes\<plan>\<subgroup>\<setting> and wins over the
  // default.
  const std::string own =
      scheme_key(plan) + "\\" + std::string(subgroup) + "\\" + std::string(setting);
  auto override_value = query(own, index_value_name(side));
  if (!override_value.ok()) return Fail(std::move(override_value).error());
  if (*override_value) return dword_of(**override_value);
  // With no override, the value falls back to the setting's default for this plan. For the first
  // table entry under Balanced, AC reads 25 and DC reads 50.
  const std::string defaults =
      setting_key(subgroup, setting) + "\\DefaultPowerSchemeValues\\" + std::string(plan);
  auto default_value = query(defaults, index_value_name(side));
  if (!default_value.ok()) return Fail(std::move(default_value).error());
  // A setting with no default for this plan gives 2, the same as a missing plan.
  if (!*default_value) return Fail(windows_error(kFileNotFound));
  return dword_of(**default_value);
}

SysStatus write_value_index(std::string_view plan, std::string_view subgroup,
                            std::string_view setting, PowerSide side, std::uint32_t value) {
  if (auto exists = require_key(scheme_key(plan)); !exists.ok()) return exists;
  // Both keys are checked before the flag, so a missing plan or setting fails even when writes are
  // not kept.
  if (auto exists = require_key(setting_key(subgroup, setting)); !exists.ok()) return exists;
  auto sticks = state_flag("settings_stick");
  if (!sticks.ok()) return Fail(std::move(sticks).error());
  if (!*sticks) return {};
  // create_key makes the subgroup and setting keys under the plan when they are missing. Only the
  // chosen side's value is written, so the other side keeps falling back to its default.
  auto key = system_registry().create_key(
      RegistryHive::local_machine,
      scheme_key(plan) + "\\" + std::string(subgroup) + "\\" + std::string(setting));
  if (!key.ok()) return Fail(std::move(key).error());
  return (*key)->set_value(index_value_name(side), dword_data(value));
}

}  // namespace zintrel::platform::sim
