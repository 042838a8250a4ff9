/*
 * Keeps per-process present timestamps from a trace and turns them into frame rates.
 * on_trace_event filters present events and records them under the store's lock; each process
 * keeps about five seconds of stamps. frame_stats_for drops histories quiet for thirty seconds,
 * then computes rate and frame time over the last second, and a 1% low over the whole history once
 * it holds 100 stamps.
 */
#include "fps/frame_time_store.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "common/json.h"

namespace zintrel {
namespace {

constexpr std::int64_t kFallbackFrequency = 10'000'000;
constexpr double kHistorySeconds = 5;
constexpr double kForgetSeconds = 30;
constexpr std::size_t kLowRateMinimum = 100;

// `seconds` worth of ticks, computed in double and brought into the 64-bit range.
std::int64_t ticks_for(double seconds, std::int64_t frequency) {
  const double ticks = seconds * static_cast<double>(frequency);
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  // A NaN product yields zero; values at or past either bound saturate, since converting an
  // out-of-range double to an integer is undefined.
  if (std::isnan(ticks)) return 0;
  if (ticks >= static_cast<double>(kMax)) return kMax;
  if (ticks <= static_cast<double>(kMin)) return kMin;
  return static_cast<std::int64_t>(ticks);
}

// later − earlier, held at the 64-bit bounds instead of wrapping: the stamps come from the
// system and are not ours to trust.
std::int64_t ticks_between(std::int64_t earlier, std::int64_t later) {
  std::int64_t difference = 0;
  // The builtin reports whether the exact difference fits; on overflow the comparison of later and
  // earlier picks the bound.
  if (!__builtin_sub_overflow(later, earlier, &difference)) return difference;
  return later > earlier ? std::numeric_limits<std::int64_t>::max()
                         : std::numeric_limits<std::int64_t>::min();
}

bool is_counted_present(const platform::TraceEvent& event) {
  // The id first: it turns most events of a session away without comparing a provider.
  return (event.id == platform::kDxgiPresentEventId && event.provider == platform::kDxgiProvider) ||
         (event.id == platform::kD3d9PresentEventId && event.provider == platform::kD3d9Provider);
}

// The rate of the interval at the 99th percentile of the whole history.
std::optional<double> low_rate(const std::deque<std::int64_t>& history, std::int64_t frequency) {
  // Sorting the stamps makes every interval non-negative whatever order they were recorded in.
  std::vector<std::int64_t> stamps(history.begin(), history.end());
  std::sort(stamps.begin(), stamps.end());
  std::vector<std::int64_t> intervals;
  intervals.reserve(stamps.size() - 1);
  for (std::size_t i = 1; i < stamps.size(); ++i) {
    intervals.push_back(ticks_between(stamps[i - 1], stamps[i]));
  }
  std::sort(intervals.begin(), intervals.end());
  const std::size_t count = intervals.size();
  // With 150 stamps there are 149 intervals; 0.99 × 149 = 147.51 rounds up to rank 148, so k =
  // 147, the second-longest interval, and the rate is frequency divided by it.
  const double rank = std::ceil(0.99 * static_cast<double>(count));
  const std::size_t k = rank < 1 ? 0 : std::min(static_cast<std::size_t>(rank) - 1, count - 1);
  const std::int64_t longest = intervals[k];
  // A non-positive interval at that rank gives no rate.
  if (longest <= 0) return std::nullopt;
  return static_cast<double>(frequency) / static_cast<double>(longest);
}

Json finite_or_null(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

}  // namespace

FrameHistories::FrameHistories(std::int64_t ticks_per_second)
    : frequency(ticks_per_second),
      kept_ticks(ticks_for(kHistorySeconds, ticks_per_second)),
      forget_ticks(ticks_for(kForgetSeconds, ticks_per_second)) {}

std::int64_t store_frequency(std::optional<std::int64_t> reading) {
  // A missing or non-positive counter frequency falls back to 10 million ticks per second.
  return reading && *reading > 0 ? *reading : kFallbackFrequency;
}

FrameTimeStore& frame_time_store() {
  static FrameTimeStore store(store_frequency(platform::performance_frequency()));
  return store;
}

Json serialize_frame_stats(const FrameStats& stats) {
  return Json{{"fps", finite_or_null(stats.fps)},
              {"frametime_ms", finite_or_null(stats.frametime_ms)},
              {"low1_fps", stats.low1_fps ? finite_or_null(*stats.low1_fps) : Json(nullptr)},
              {"sample_frames", stats.sample_frames}};
}

void record_present(FrameHistories& store, std::uint32_t process_id, std::int64_t t) {
  // The cached pointer skips the map lookup while events keep coming from one process;
  // prune_frame_history clears it because erasing that process's entry would leave it dangling.
  if (store.last_history == nullptr || store.last_process_id != process_id) {
    store.last_history = &store.histories[process_id];
    store.last_process_id = process_id;
  }
  std::deque<std::int64_t>& history = *store.last_history;
  history.push_back(t);
  while (ticks_between(history.front(), t) > store.kept_ticks) history.pop_front();
}

void prune_frame_history(FrameHistories& store, std::int64_t now) {
  store.last_history = nullptr;
  std::erase_if(store.histories, [&](const auto& entry) {
    // Histories whose newest stamp is over thirty seconds old are erased, so processes that
    // stopped presenting do not pile up.
    return entry.second.empty() || ticks_between(entry.second.back(), now) > store.forget_ticks;
  });
}

std::optional<FrameStats> compute_frame_stats(const FrameHistories& store, std::uint32_t process_id,
                                              std::int64_t now) {
  const auto found = store.histories.find(process_id);
  if (found == store.histories.end()) return std::nullopt;
  const std::deque<std::int64_t>& history = found->second;
  std::vector<std::int64_t> recent;
  for (const std::int64_t t : history) {
    // Only stamps within one second, frequency ticks, of now count toward fps and frame time.
    if (ticks_between(t, now) <= store.frequency) recent.push_back(t);
  }
  if (recent.size() < 2) return std::nullopt;
  const auto [first, last] = std::minmax_element(recent.begin(), recent.end());
  const std::int64_t span = ticks_between(*first, *last);
  if (span <= 0) return std::nullopt;
  // For 61 stamps spanning 1.0 s, the 60 intervals give 60 fps and 16.67 ms.
  const double intervals = static_cast<double>(recent.size() - 1);
  const double span_s = static_cast<double>(span) / static_cast<double>(store.frequency);
  FrameStats stats{.fps = intervals / span_s,
                   .frametime_ms = span_s * 1000 / intervals,
                   .sample_frames = history.size()};
  // The 1% low uses the whole kept history, up to five seconds, and needs at least 100 stamps.
  if (history.size() >= kLowRateMinimum) stats.low1_fps = low_rate(history, store.frequency);
  return stats;
}

void on_trace_event(const platform::TraceEvent* event, FrameTimeStore& store) noexcept {
  // Only DXGI and D3D9 present events get past this check, before any lock is taken.
  if (event == nullptr || !is_counted_present(*event)) return;
  try {
    (void)store.guarded.with_value([&](FrameHistories& locked) {
      record_present(locked, event->process_id, event->timestamp);
    });
  } catch (...) {
    // Out of memory for one more stamp: the event is lost, the trace system must not see it.
  }
}

std::optional<FrameStats> frame_stats_for(FrameTimeStore& store, std::uint32_t process_id,
                                          std::int64_t now) {
  auto locked = store.guarded.lock();
  if (!locked) return std::nullopt;
  prune_frame_history(**locked, now);
  return compute_frame_stats(**locked, process_id, now);
}

std::optional<FrameStats> frame_stats_for(std::uint32_t process_id) {
  // now comes from the performance counter, the clock the store's frequency was read from.
  const std::int64_t now = platform::performance_counter();
  return frame_stats_for(frame_time_store(), process_id, now);
}

}  // namespace zintrel
