/*
 * Carries out the frame counter's commands on FpsState: each takes its lock, treats a poisoned
 * lock as no capture, and starts, stops or reads the optional trace session; the figures come from
 * the shared frame-time store.
 */
#include "fps/frame_counter.h"

#include <utility>

#include "common/json.h"
#include "platform/process.h"

namespace zintrel {

Json serialize_fps_status(const FpsStatus& status) {
  return Json{{"running", status.running}, {"elevated", status.elevated}};
}

Status start_fps_capture(FpsState& state) {
  auto locked = state.guarded.lock();
  if (!locked) return Fail("the frame counter is unavailable");
  // A start while a capture runs succeeds without restarting it.
  if ((*locked)->has_value()) return Ok();
  Result<FrameTraceSession> started = start_frame_trace(frame_time_store());
  if (!started.ok()) return Fail(std::move(started).error());
  **locked = std::move(*started);
  return Ok();
}

void stop_fps_capture(FpsState& state) {
  auto locked = state.guarded.lock();
  if (!locked) return;
  // The slot is emptied before the stop, so a later start finds no capture.
  std::optional<FrameTraceSession> session = std::exchange(**locked, std::nullopt);
  if (session) stop_frame_trace(*session);
}

FpsStatus fps_status(FpsState& state) {
  bool running = false;
  if (auto locked = state.guarded.lock()) running = (*locked)->has_value();
  return FpsStatus{.running = running, .elevated = platform::is_process_elevated()};
}

std::optional<FrameStats> fps_snapshot(FpsState& state, std::uint32_t process_id) {
  {
    auto locked = state.guarded.lock();
    if (!locked || !(*locked)->has_value()) return std::nullopt;
  }
  return frame_stats_for(process_id);
}

}  // namespace zintrel
