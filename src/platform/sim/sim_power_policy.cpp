// The power policy of the simulated PC (sim_power.h): the four power functions on its registry,
// its CPU sets built in Windows' record layout, or malformed as the "power" state asks, and its
// processors' clocks.
#include <cstring>
#include <string>
#include <vector>

#include "common/json.h"
#include "platform/power_policy.h"
#include "platform/sim/state/sim_power.h"

namespace zintrel::platform {
namespace {

constexpr std::uint32_t kInvalidData = 13;
constexpr std::uint32_t kStatusBufferTooSmall = 0xC0000023;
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

// Processor `index`'s figure: one number for all, or the list's entry (0 past its end).
std::uint32_t per_processor(const Json& figure, std::size_t index) {
  const Json* value = &figure;
  if (figure.is_array()) {
    if (index >= figure.size()) return 0;
    value = &figure[index];
  }
  return value->is_number_unsigned() ? value->get<std::uint32_t>() : 0;
}

std::size_t processor_count(const Json& state) {
  const Json cpu_sets = state.value("cpu_sets", Json::object());
  const Json classes = cpu_sets.value("efficiency_classes", Json::array());
  return classes.is_array() ? classes.size() : 0;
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

  std::uint32_t logical_processor_count() override {
    auto state = sim::power_state();
    return state.ok() ? static_cast<std::uint32_t>(processor_count(*state)) : 0;
  }

  std::uint32_t processor_power_information(std::span<std::uint8_t> buffer) override {
    auto state = sim::power_state();
    if (!state.ok()) return kStatusBufferTooSmall;
    const Json power = state->value("processor_power", Json::object());
    const std::uint32_t status = power.value("status", 0u);
    if (status != 0) return status;
    const std::size_t count = processor_count(*state);
    if (buffer.size() < count * kProcessorPowerRecordSize) return kStatusBufferTooSmall;
    const Json max_mhz = power.value("max_mhz", Json());
    const Json current_mhz = power.value("current_mhz", Json());
    std::vector<std::uint8_t> records(count * kProcessorPowerRecordSize, 0);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = i * kProcessorPowerRecordSize;
      put_u32(records, at, static_cast<std::uint32_t>(i));
      put_u32(records, at + kProcessorMaxMhzOffset, per_processor(max_mhz, i));
      put_u32(records, at + kProcessorCurrentMhzOffset, per_processor(current_mhz, i));
      put_u32(records, at + 12, per_processor(max_mhz, i));
    }
    std::memcpy(buffer.data(), records.data(), records.size());
    return 0;
  }
};

}  // namespace

PowerPolicy& system_power_policy() {
  static SimPowerPolicy policy;
  return policy;
}

}  // namespace zintrel::platform
