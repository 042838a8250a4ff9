// The overlay's snapshot: in one call, everything the overlay window shows. The processor load
// and memory from the system monitor's shared state, the first graphics card of a fresh thermal
// reading, the process of the foreground window with its frame figures, and a one-word guess of
// what holds the game back. It never fails: a figure that cannot be read is absent, or zero.
#pragma once

#include <cstdint>
#include <optional>

#include "common/json_write.h"
#include "fps/frame_time_store.h"
#include "platform/process.h"
#include "sysmon/sysmon_state.h"
#include "thermal/thermal_report.h"

namespace zintrel {

// What limits the frame rate, as a guess from the two loads.
enum class Bottleneck { gpu, cpu, balanced, idle };

// The processor and memory figures; memory in MiB (bytes >> 20).
struct HudSystemSample {
  float cpu_pct = 0;
  std::uint64_t ram_used_mb = 0;
  std::uint64_t ram_total_mb = 0;

  friend bool operator==(const HudSystemSample&, const HudSystemSample&) = default;
};

// Fields in the order of the reply.
struct HudSnapshot {
  float cpu_pct = 0;
  std::uint64_t ram_used_mb = 0;
  std::uint64_t ram_total_mb = 0;
  std::optional<float> gpu_pct;
  std::optional<float> gpu_temp_c;
  std::optional<std::uint64_t> vram_used_mb;
  std::optional<std::uint64_t> vram_total_mb;
  Bottleneck bottleneck = Bottleneck::idle;
  std::optional<platform::ForegroundProcess> foreground;
  std::optional<FrameStats> fps;
};

// Holds the state's lock for this sample only: the processor load by the system monitor's
// 200 ms rule (shared with its other callers) and a fresh memory reading. All zero when the
// lock is poisoned.
HudSystemSample hud_system_sample(SysMonState& state);

// The first rule that holds: no GPU figure, "idle"; both below 25, "idle"; cpu below 60 and gpu
// at least 85, "gpu"; cpu at least 85 and gpu below 60, "cpu"; else "balanced". A comparison
// with a value that is not a number is false.
Bottleneck classify_bottleneck(float cpu_pct, std::optional<float> gpu_pct);

// The sample, then a full thermal reading (its tools bounded and shared as thermal_report does)
// without the state's lock, then the foreground window's process and its frame figures (asked
// for even when the process cannot be opened), then the bottleneck.
HudSnapshot hud_snapshot(SysMonState& state);

// "gpu", "cpu", "balanced", "idle".
const char* bottleneck_name(Bottleneck bottleneck);

// {"cpu_pct", "ram_used_mb", "ram_total_mb", "gpu_pct", "gpu_temp_c", "vram_used_mb",
//  "vram_total_mb", "bottleneck", "foreground": {"name", "pid", "priority"} | null,
//  "fps": FrameStats | null}; absent values, and floats that are not finite, null.
Json serialize_hud_snapshot(const HudSnapshot& snapshot);

}  // namespace zintrel
