// The frame counter's shared state: the running capture, if any, behind one lock that a fault
// poisons for the life of the process. Start-up registers it with no capture.
#pragma once

#include <optional>

#include "common/poisonable_lock.h"
#include "fps/frame_trace.h"

namespace zintrel {

struct FpsState {
  PoisonableLock<std::optional<FrameTraceSession>> guarded;
};

}  // namespace zintrel
