// The power policy of the simulated PC (sim_power.h): the four power functions on its registry,
// and its CPU sets built in Windows' record layout, or malformed as the "power" state asks.
#include <cstring>
#include <string>
#include <vector>

#include "platform/power_policy.h"
#include "platform/sim/state/sim_power.h"

namespace zintrel::platform {
namespace {

constexpr std::uint32_t kInvalidData = 13;
constexpr std::uint32_t kMaximumCpuSetLength = 1024 * 1024;

void put_u32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// One SYSTEM_CPU_SET_INFORMATION per logical processor: Size, Type 0 (a CPU set), then the CPU
// set's Id (u32 at 8), Group (u16 at 12), LogicalProcessorIndex (14), CoreIndex (15),
// LastLevelCacheIndex (16), NumaNodeIndex (17), EfficiencyClass (18), flags and the rest zero.
std::vector<std::uint8_t> cpu_set_records(const Json& classes) {
  std::vector<std::uint8_t> bytes;
  std::size_t index = 0;
  for (const Json& efficiency_class : classes) {
    const std::size_t at = bytes.size();
    bytes.resize(at + kCpuSetRecordSize, 0);
    put_u32(bytes, at, kCpuSetRecordSize);
    put_u32(bytes, at + 8, static_cast<std::uint32_t>(0x100 + index));
    bytes[at + 14] = static_cast<std::uint8_t>(index);
    bytes[at + 15] = static_cast<std::uint8_t>(index);
    bytes[at + kCpuSetEfficiencyClassOffset] =
        efficiency_class.is_number_unsigned() ? efficiency_class.get<std::uint8_t>() : 0;
    ++index;
  }
  return bytes;
}

std::string text_member(const Json& object, const char* name, const char* fallback) {
  const auto it = object.is_object() ? object.find(name) : object.end();
  return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

class SimPowerPolicy final : public PowerPolicy {
 public:
  ActiveSchemeAnswer get_active_scheme() override {
    auto text = sim::active_scheme_text();
    if (!text.ok()) return {text.error().code, std::nullopt};
    if (!*text) return {0, std::nullopt};
    const auto guid = power_guid_from_hex(**text);
    if (!guid) return {kInvalidData, std::nullopt};
    return {0, *guid};
  }

  PowerIndexAnswer read_ac_value_index(const PowerGuid& scheme, const PowerGuid& subgroup,
                                       const PowerGuid& setting) override {
    auto value = sim::read_value_index(power_guid_text(scheme), power_guid_text(subgroup),
                                       power_guid_text(setting), sim::PowerSide::ac);
    if (!value.ok()) return {value.error().code, 0};
    return {0, *value};
  }

  std::uint32_t write_ac_value_index(const PowerGuid& scheme, const PowerGuid& subgroup,
                                     const PowerGuid& setting, std::uint32_t value) override {
    auto written = sim::write_value_index(power_guid_text(scheme), power_guid_text(subgroup),
                                          power_guid_text(setting), sim::PowerSide::ac, value);
    return written.ok() ? 0 : written.error().code;
  }

  std::uint32_t set_active_scheme(const PowerGuid& scheme) override {
    auto activated = sim::activate_scheme(power_guid_text(scheme));
    return activated.ok() ? 0 : activated.error().code;
  }

  CpuSetAnswer get_system_cpu_set_information(std::span<std::uint8_t> buffer) override {
    auto state = sim::power_state();
    if (!state.ok()) return {false, 0};
    const Json cpu_sets = state->value("cpu_sets", Json::object());
    const std::string mode = text_member(cpu_sets, "buffer", "windows");
    const Json classes = cpu_sets.value("efficiency_classes", Json::array());
    std::vector<std::uint8_t> records = cpu_set_records(classes.is_array() ? classes : Json());
    if (mode == "empty") records.clear();
    if (mode == "trailing_bytes") records.resize(records.size() + 4, 0);
    if (mode == "short_record" && !records.empty()) put_u32(records, 0, 24);
    if (mode == "overlong_record" && !records.empty()) {
      put_u32(records, records.size() - kCpuSetRecordSize, kCpuSetRecordSize + 8);
    }
    std::uint32_t needed = static_cast<std::uint32_t>(records.size());
    if (mode == "oversized") needed = kMaximumCpuSetLength + 1;
    if (buffer.empty()) return {false, needed};
    // The topology changes between the two calls: more processors than before.
    if (mode == "changing") return {false, needed + kCpuSetRecordSize};
    if (mode == "failing" || buffer.size() < records.size()) return {false, needed};
    std::memcpy(buffer.data(), records.data(), records.size());
    return {true, needed};
  }
};

}  // namespace

PowerPolicy& system_power_policy() {
  static SimPowerPolicy policy;
  return policy;
}

}  // namespace zintrel::platform
