#include "hud/hud_snapshot.h"

#include "common/json.h"
#include "platform/desktop_window.h"

namespace zintrel {
namespace {

constexpr unsigned kMiBShift = 20;

Json optional_float_json(const std::optional<float>& value) {
  return value ? float_json(*value) : Json(nullptr);
}

Json optional_u64_json(const std::optional<std::uint64_t>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json foreground_json(const platform::ForegroundProcess& process) {
  return Json{{"name", process.name}, {"pid", process.pid}, {"priority", process.priority}};
}

}  // namespace

HudSystemSample hud_system_sample(SysMonState& state) {
  auto locked = state.guarded.lock();
  if (!locked) return {};
  SysMon& sysmon = **locked;
  HudSystemSample sample;
  sample.cpu_pct = current_cpu_usage(sysmon);
  sysmon.collector.refresh_memory();
  sample.ram_used_mb = sysmon.collector.used_memory() >> kMiBShift;
  sample.ram_total_mb = sysmon.collector.total_memory() >> kMiBShift;
  return sample;
}

Bottleneck classify_bottleneck(float cpu_pct, std::optional<float> gpu_pct) {
  if (!gpu_pct) return Bottleneck::idle;
  const float gpu = *gpu_pct;
  // Each comparison is false for a NaN, which therefore falls through to "balanced".
  if (cpu_pct < 25 && gpu < 25) return Bottleneck::idle;
  if (cpu_pct < 60 && gpu >= 85) return Bottleneck::gpu;
  if (cpu_pct >= 85 && gpu < 60) return Bottleneck::cpu;
  return Bottleneck::balanced;
}

HudSnapshot hud_snapshot(SysMonState& state) {
  const HudSystemSample sample = hud_system_sample(state);
  HudSnapshot snapshot;
  snapshot.cpu_pct = sample.cpu_pct;
  snapshot.ram_used_mb = sample.ram_used_mb;
  snapshot.ram_total_mb = sample.ram_total_mb;

  const ThermalReport thermal = thermal_report();
  if (!thermal.gpus.empty()) {
    const GpuReading& card = thermal.gpus.front();
    snapshot.gpu_pct = card.utilization_pct;
    snapshot.gpu_temp_c = card.temp_c;
    snapshot.vram_used_mb = card.vram_used_mb;
    snapshot.vram_total_mb = card.vram_total_mb;
  }

  const std::optional<std::uint32_t> process_id = platform::foreground_window_process_id();
  if (process_id && *process_id != 0) {
    snapshot.foreground = platform::foreground_process_info(*process_id);
    snapshot.fps = frame_stats_for(*process_id);
  }

  snapshot.bottleneck = classify_bottleneck(snapshot.cpu_pct, snapshot.gpu_pct);
  return snapshot;
}

const char* bottleneck_name(Bottleneck bottleneck) {
  switch (bottleneck) {
    case Bottleneck::gpu: return "gpu";
    case Bottleneck::cpu: return "cpu";
    case Bottleneck::balanced: return "balanced";
    case Bottleneck::idle: return "idle";
  }
  return "idle";
}

Json serialize_hud_snapshot(const HudSnapshot& snapshot) {
  return Json{
      {"cpu_pct", float_json(snapshot.cpu_pct)},
      {"ram_used_mb", snapshot.ram_used_mb},
      {"ram_total_mb", snapshot.ram_total_mb},
      {"gpu_pct", optional_float_json(snapshot.gpu_pct)},
      {"gpu_temp_c", optional_float_json(snapshot.gpu_temp_c)},
      {"vram_used_mb", optional_u64_json(snapshot.vram_used_mb)},
      {"vram_total_mb", optional_u64_json(snapshot.vram_total_mb)},
      {"bottleneck", bottleneck_name(snapshot.bottleneck)},
      {"foreground", snapshot.foreground ? foreground_json(*snapshot.foreground) : Json(nullptr)},
      {"fps", snapshot.fps ? serialize_frame_stats(*snapshot.fps) : Json(nullptr)},
  };
}

}  // namespace zintrel
