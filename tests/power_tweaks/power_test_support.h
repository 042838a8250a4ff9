// What the power suites share: a power policy in front of the system's that records its calls and
// can answer in its stead, and (Linux) a fixture on a fresh simulated PC with helpers to read and
// bend its power configuration.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/power_tweak_table.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/power_policy.h"
#include "rollback/rollback_store.h"
#include "special_tweaks/power_access.h"
#include "tweaks/tweak_test_support.h"

#ifndef _WIN32
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_power.h"
#include "platform/sim/state/sim_tools.h"
#endif

namespace zintrel::testing {

inline constexpr char kBalanced[] = "381b4222-f694-41f0-9685-ff5bb260df2e";
inline constexpr char kHighPerformance[] = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
inline constexpr char kPowerSaver[] = "a1841308-3541-4fab-bc81-f71556f20b4a";
inline constexpr char kProcessor[] = "54533251-82be-4824-96c1-47b60b740d00";
inline constexpr char kBoostMode[] = "be337238-0d82-4146-a960-4f3749d470c7";
inline constexpr char kMinimumState[] = "893dee8e-2bef-41e0-89c6-b55d0929964c";
inline constexpr char kCoreParking[] = "0cc5b647-c1df-4637-891a-dec35c318583";

// A gaming session's token, and powercfg's answer for a plan that does not exist.
inline constexpr char kToken[] = "gs-4242-1700000000-1700000000123456789-1";
inline constexpr char kNoSuchPlan[] =
    "powercfg returned an error: The power scheme, subgroup or setting specified does not "
    "exist.\r\n";

inline const PowerTweak& power_row(std::string_view id) { return *find_power_tweak(id); }

// CPU-set records in Windows' layout, one per efficiency class given.
inline std::vector<std::uint8_t> cpu_set_records(const std::vector<std::uint8_t>& classes) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint8_t efficiency_class : classes) {
    const std::size_t at = bytes.size();
    bytes.resize(at + platform::kCpuSetRecordSize, 0);
    bytes[at] = static_cast<std::uint8_t>(platform::kCpuSetRecordSize);
    bytes[at + platform::kCpuSetEfficiencyClassOffset] = efficiency_class;
  }
  return bytes;
}

// Passes every call on to the system's policy and records it by name. Where a test sets an
// answer, that answer is given instead; with `writes_read_back_once`, the value of the last
// write is what the next read gives (whatever the system holds), and only that read.
class RecordingPowerPolicy final : public platform::PowerPolicy {
 public:
  std::vector<std::string> calls;
  std::optional<platform::ActiveSchemeAnswer> active_answer;
  std::optional<platform::PowerIndexAnswer> read_answer;
  std::optional<std::uint32_t> write_answer;
  // The CPU sets: the records (the first call learns their length) and, when set, the second
  // call's answer.
  std::optional<std::vector<std::uint8_t>> cpu_sets;
  std::optional<platform::CpuSetAnswer> second_cpu_set_answer;
  bool writes_read_back_once = false;

  platform::ActiveSchemeAnswer get_active_scheme() override {
    calls.emplace_back("PowerGetActiveScheme");
    return active_answer ? *active_answer : inner().get_active_scheme();
  }
  platform::PowerIndexAnswer read_ac_value_index(const platform::PowerGuid& scheme,
                                                 const platform::PowerGuid& subgroup,
                                                 const platform::PowerGuid& setting) override {
    calls.emplace_back("PowerReadACValueIndex");
    if (pending_read_back_) {
      const std::uint32_t value = *pending_read_back_;
      pending_read_back_.reset();
      return {0, value};
    }
    return read_answer ? *read_answer : inner().read_ac_value_index(scheme, subgroup, setting);
  }
  std::uint32_t write_ac_value_index(const platform::PowerGuid& scheme,
                                     const platform::PowerGuid& subgroup,
                                     const platform::PowerGuid& setting,
                                     std::uint32_t value) override {
    calls.emplace_back("PowerWriteACValueIndex");
    if (writes_read_back_once) pending_read_back_ = value;
    return write_answer ? *write_answer
                        : inner().write_ac_value_index(scheme, subgroup, setting, value);
  }
  std::uint32_t set_active_scheme(const platform::PowerGuid& scheme) override {
    calls.emplace_back("PowerSetActiveScheme");
    return inner().set_active_scheme(scheme);
  }
  platform::CpuSetAnswer get_system_cpu_set_information(std::span<std::uint8_t> buffer) override {
    calls.emplace_back("GetSystemCpuSetInformation");
    if (!cpu_sets) return inner().get_system_cpu_set_information(buffer);
    const auto length = static_cast<std::uint32_t>(cpu_sets->size());
    if (buffer.empty()) return {false, length};
    if (second_cpu_set_answer) return *second_cpu_set_answer;
    if (buffer.size() < cpu_sets->size()) return {false, length};
    std::copy(cpu_sets->begin(), cpu_sets->end(), buffer.begin());
    return {true, length};
  }
  std::uint32_t logical_processor_count() override { return inner().logical_processor_count(); }
  std::uint32_t processor_power_information(std::span<std::uint8_t> buffer) override {
    return inner().processor_power_information(buffer);
  }

 private:
  static platform::PowerPolicy& inner() { return platform::system_power_policy(); }
  std::optional<std::uint32_t> pending_read_back_;
};

#ifndef _WIN32

// --- the simulated PC's power configuration ---

// Every value under the plans' key (the active plan and every override of every plan), by
// "<key path below PowerSchemes>\<value name>" in lower case.
using PowerValues = std::map<std::string, platform::RegistryData>;

inline void collect_power_values(const std::string& key_path, const std::string& relative,
                                 PowerValues& values) {
  auto key = platform::system_registry().open_key(kHklm, key_path, platform::RegistryAccess::read);
  ASSERT_TRUE(key.ok()) << key.error().text();
  auto names = (*key)->value_names();
  ASSERT_TRUE(names.ok());
  for (const std::string& name : *names) {
    auto data = (*key)->query_value(name);
    ASSERT_TRUE(data.ok());
    values[ascii_lower(relative.empty() ? name : relative + "\\" + name)] = *data;
  }
  auto subkeys = (*key)->subkey_names();
  ASSERT_TRUE(subkeys.ok());
  for (const std::string& subkey : *subkeys) {
    collect_power_values(key_path + "\\" + subkey,
                         relative.empty() ? subkey : relative + "\\" + subkey, values);
  }
}

inline PowerValues power_values() {
  PowerValues values;
  collect_power_values(platform::sim::kPowerSchemesKey, "", values);
  return values;
}

// The key of one value in power_values().
inline std::string value_path(std::string_view plan, std::string_view subgroup,
                              std::string_view setting, std::string_view name) {
  return ascii_lower(std::string(plan) + "\\" + std::string(subgroup) + "\\" +
                     std::string(setting) + "\\" + std::string(name));
}

inline std::string active_plan() {
  auto active = active_power_scheme();
  EXPECT_TRUE(active.ok()) << active.error();
  return active.ok() ? *active : std::string();
}

inline void switch_plan(std::string_view plan) {
  auto switched = run_powercfg({"/setactive", std::string(plan)});
  ASSERT_TRUE(switched.ok()) << switched.error();
}

inline void delete_plan(std::string_view plan) {
  ASSERT_TRUE(platform::system_registry()
                  .delete_tree(kHklm, std::string(platform::sim::kPowerSchemesKey) + "\\" +
                                          std::string(plan))
                  .ok());
}

// Sets a plan's own value of a setting ("ACSettingIndex" or "DCSettingIndex").
inline void put_override(std::string_view plan, std::string_view subgroup, std::string_view setting,
                         std::string_view name, const platform::RegistryData& data) {
  auto key =
      platform::system_registry().create_key(kHklm, power_override_key(plan, subgroup, setting));
  ASSERT_TRUE(key.ok()) << key.error().text();
  ASSERT_TRUE((*key)->set_value(name, data).ok());
}

inline PowerOverride override_of(std::string_view plan, std::string_view subgroup,
                                 std::string_view setting) {
  auto read = read_power_override(plan, subgroup, setting);
  EXPECT_TRUE(read.ok()) << read.error();
  return read.ok() ? *read : PowerOverride{};
}

// The AC value index in effect (the plan's own, else the default).
inline std::uint32_t ac_index(std::string_view plan, const PowerTweak& row) {
  auto read = read_ac_power_index(platform::system_power_policy(), plan, row);
  EXPECT_TRUE(read.ok()) << read.error();
  return read.ok() ? *read : 0xFFFFFFFFu;
}

inline void change_power_state(const std::function<void(Json&)>& change) {
  ASSERT_TRUE(platform::sim::update_state("power", [&](Json& state) {
                change(state);
                return Ok();
              }).ok());
}

// The arguments of the last system tool the simulated PC ran.
inline std::vector<std::string> last_tool_call_arguments() {
  auto calls = platform::sim::read_tool_calls(platform::sim::sim_root().value());
  EXPECT_TRUE(calls.ok()) << calls.error();
  if (!calls.ok() || calls->empty()) return {};
  return calls->back()["arguments"].get<std::vector<std::string>>();
}

// A fresh simulated PC (and data folder) per test.
class PowerTest : public TweakTest {
 protected:
  // Writes the store holding just this snapshot, as an earlier version or a hand might have left
  // it.
  void write_store(std::string_view id, const SnapshotEntry& entry) {
    Store store;
    store.snapshots.insert_or_assign(std::string(id), entry);
    ASSERT_TRUE(platform::create_directories(data_dir()).ok());
    write_text(store_path(), serialize_rollback_store(store).value());
  }

  bool has_snapshot(std::string_view id) const { return snapshot(id).has_value(); }
};

#endif

}  // namespace zintrel::testing
