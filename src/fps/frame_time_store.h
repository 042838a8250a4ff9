// The frame-time store: per process, the time stamps of the frames it presented in the last five
// seconds, in performance-counter ticks, fed by the trace reader's callback and read for the
// figures of one process on request.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>

#include "common/json_write.h"
#include "common/poisonable_lock.h"
#include "platform/event_trace.h"

namespace zintrel {

// What the store's lock guards.
struct FrameHistories {
  explicit FrameHistories(std::int64_t ticks_per_second);
  // A copy would point into the original's histories; a move keeps them where they are.
  FrameHistories(const FrameHistories&) = delete;
  FrameHistories& operator=(const FrameHistories&) = delete;
  FrameHistories(FrameHistories&&) = default;
  FrameHistories& operator=(FrameHistories&&) = default;

  // Per process id, the present time stamps in arrival order, oldest at the front.
  std::unordered_map<std::uint32_t, std::deque<std::int64_t>> histories;
  // Performance-counter ticks per second, fixed when the store is made.
  std::int64_t frequency = 0;
  // Five and 30 seconds in those ticks (computed in double, held at the 64-bit bounds): how
  // long a stamp is kept, and how long a silent process.
  std::int64_t kept_ticks = 0;
  std::int64_t forget_ticks = 0;
  // The history the last present went to: a session's presents come mostly from one game in a
  // row. Cleared whenever a process is dropped.
  std::uint32_t last_process_id = 0;
  std::deque<std::int64_t>* last_history = nullptr;
};

class FrameTimeStore {
 public:
  explicit FrameTimeStore(std::int64_t frequency) : guarded(FrameHistories(frequency)) {}

  PoisonableLock<FrameHistories> guarded;
};

// The counter's frequency as the store keeps it: `reading` when it is above 0, else 10,000,000.
std::int64_t store_frequency(std::optional<std::int64_t> reading);

// The process-wide store, made on first use with the frequency the counter reports then, and
// kept for the life of the process.
FrameTimeStore& frame_time_store();

// The figures of one process; fields in this order.
struct FrameStats {
  double fps = 0;           // frames per second over the last second
  double frametime_ms = 0;  // mean frame time over the last second
  // The rate of the 99th-percentile frame interval over the whole history; none below 100
  // time stamps.
  std::optional<double> low1_fps;
  std::uint64_t sample_frames = 0;  // time stamps in the process's history

  friend bool operator==(const FrameStats&, const FrameStats&) = default;
};

// {"fps", "frametime_ms", "low1_fps", "sample_frames"}; a figure that is not finite, and an
// absent low1_fps, as null.
Json serialize_frame_stats(const FrameStats& stats);

// Appends `t` to the process's history, then drops from its front every stamp more than five
// seconds older than `t`. A stamp exactly five seconds old stays, and so does the newest.
void record_present(FrameHistories& store, std::uint32_t process_id, std::int64_t t);

// Drops every process whose history is empty or whose newest stamp is more than 30 seconds
// before `now`.
void prune_frame_history(FrameHistories& store, std::int64_t now);

// The figures of the process at `now`: rate and mean frame time from the stamps of the last
// second (bounds included), none below two of them or over no time.
std::optional<FrameStats> compute_frame_stats(const FrameHistories& store, std::uint32_t process_id,
                                              std::int64_t now);

// The reader's callback: counts a DXGI present (id 42) or a Direct3D 9 present (id 1) of the
// event's process at its time stamp; every other event, and every event while the store's lock
// is poisoned, is dropped. Nothing propagates out of it.
void on_trace_event(const platform::TraceEvent* event, FrameTimeStore& store) noexcept;

// The figures of the process now: the counter is read before any lock, then the store (made if
// need be) is pruned and asked. Nothing while its lock is poisoned. Does not look at whether a
// capture runs: without one there are no recent frames.
std::optional<FrameStats> frame_stats_for(std::uint32_t process_id);
std::optional<FrameStats> frame_stats_for(FrameTimeStore& store, std::uint32_t process_id,
                                          std::int64_t now);

}  // namespace zintrel
