// The frame counter's operations as its commands call them: start and stop the capture, its
// status, and the figures of one process while it runs. Each takes the FpsState lock; a
// poisoned lock reads as no capture.
#pragma once

#include <cstdint>
#include <optional>

#include "common/json_write.h"
#include "common/result.h"
#include "fps/fps_state.h"
#include "fps/frame_time_store.h"

namespace zintrel {

struct FpsStatus {
  bool running = false;   // a capture runs
  bool elevated = false;  // the process has an elevated token

  friend bool operator==(const FpsStatus&, const FpsStatus&) = default;
};

// {"running", "elevated"}.
Json serialize_fps_status(const FpsStatus& status);

// Starts a capture unless one runs, holding the lock for the whole start. Fails with "the frame
// counter is unavailable" when the lock is poisoned, else with the start's text; a failed start
// leaves no capture, so the next one tries again from the beginning.
[[nodiscard]] Status start_fps_capture(FpsState& state);

// Stops the capture, if one runs, holding the lock until its reader has ended.
void stop_fps_capture(FpsState& state);

FpsStatus fps_status(FpsState& state);

// The figures of `process_id` while a capture runs; the FpsState lock is released before the
// store's is taken.
std::optional<FrameStats> fps_snapshot(FpsState& state, std::uint32_t process_id);

}  // namespace zintrel
