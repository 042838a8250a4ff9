// The frame-time store: what a present keeps and drops, the figures of one process, the frame
// filter of the reader's callback, and the store's poisoned lock.
#include "fps/frame_time_store.h"
#include "common/json.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

namespace zintrel {
namespace {

// At 10,000,000 ticks a second, kMs is 10,000 ticks, so five seconds is 50,000,000 ticks and
// thirty seconds is 300,000,000 ticks.
constexpr std::int64_t kFrequency = 10'000'000;
constexpr std::int64_t kMs = kFrequency / 1000;
// These extreme stamps make differences, such as kMax minus kMin, that do not fit in 64 signed
// bits.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Records every stamp, in the given order, for one process (pid 7 unless stated) into a fresh
// store, so each call starts from an empty history.
FrameHistories presenting(const std::vector<std::int64_t>& stamps, std::uint32_t pid = 7,
                          std::int64_t frequency = kFrequency) {
  FrameHistories store(frequency);
  for (const std::int64_t t : stamps) record_present(store, pid, t);
  return store;
}

// Returns the kept stamps of one process in store order, or an empty vector when the process has
// no entry at all.
std::vector<std::int64_t> kept(const FrameHistories& store, std::uint32_t pid = 7) {
  const auto found = store.histories.find(pid);
  if (found == store.histories.end()) return {};
  return {found->second.begin(), found->second.end()};
}

// Gives the compact JSON of the figures, or the text null when there are none; .value() presumes
// the write succeeds.
std::string stats_json(const std::optional<FrameStats>& stats) {
  return write_json(stats ? serialize_frame_stats(*stats) : Json(nullptr), JsonLayout::compact)
      .value();
}

// Stamps `interval` apart from 0, `count` of them, the last interval `last` long instead.
std::vector<std::int64_t> steady(std::size_t count, std::int64_t interval, std::int64_t last) {
  std::vector<std::int64_t> stamps;
  for (std::size_t i = 0; i + 1 < count; ++i)
    stamps.push_back(static_cast<std::int64_t>(i) * interval);
  // The last stamp is placed `last` after the one before it: steady(100, 10 ms, 50 ms) gives 0,
  // 10, ..., 980 ms and then 1030 ms.
  stamps.push_back(stamps.back() + last);
  return stamps;
}

// Five seconds is 50,000,000 ticks, counted back from the newest stamp. With 0, 1 and 50,000,001,
// the stamp 0 is one tick too old and goes, while 1 is exactly five seconds back and stays. Stamps
// keep their recording order, even an older one recorded after a newer one.
TEST(RecordPresentTest, KeepsFiveSecondsBeforeTheNewestStamp) {
  struct Case {
    const char* what;
    std::vector<std::int64_t> stamps;
    std::vector<std::int64_t> kept;
    std::int64_t frequency = kFrequency;
  };
  const Case cases[] = {
      {"exactly five seconds older stays", {0, 50'000'000}, {0, 50'000'000}},
      {"one tick more goes", {0, 1, 50'000'001}, {1, 50'000'001}},
      {"a jump ahead keeps only the newest", {0, 10, 1'000'000'000'000}, {1'000'000'000'000}},
      {"an older stamp after a newer one stays", {500, 0}, {500, 0}},
      {"a difference beyond 64 bits is held, not wrapped", {kMin, kMax}, {kMax}},
      {"five seconds of a huge frequency saturate", {kMin, kMax}, {kMin, kMax}, kMax / 2},
  };
  // Each case builds its own store, so one case's stamps never reach the next.
  for (const Case& c : cases) {
    EXPECT_EQ(kept(presenting(c.stamps, 7, c.frequency)), c.kept) << c.what;
  }
}

// Pruning at 300,000,001 puts process 1's last stamp one tick past thirty seconds and process 2's
// exactly at it. So only process 2 survives, and an entry with no stamps is removed as well.
TEST(PruneFrameHistoryTest, ForgetsProcessesSilentForMoreThanThirtySeconds) {
  FrameHistories store(kFrequency);
  record_present(store, 1, 0);
  record_present(store, 2, 1);
  // Indexing the map inserts an empty history for process 3.
  store.histories[3];  // no stamps at all
  prune_frame_history(store, 300'000'001);
  EXPECT_EQ(store.histories.count(1), 0u);
  EXPECT_EQ(kept(store, 2), std::vector<std::int64_t>{1});
  EXPECT_EQ(store.histories.count(3), 0u);
}

// The figures use the stamps at most one second (10,000,000 ticks) before now. For example, 0, 10
// ms and 40 ms give two intervals over 40 ms, so 20 ms per frame and 50 fps. Fewer than two such
// stamps, or a zero span, give no figures. sample_frames counts every kept stamp: in the last case
// stamp 0 is outside the window but still in the history, so fps comes from the 10 ms pair while
// sample_frames is 3.
TEST(ComputeFrameStatsTest, FiguresOverTheLastSecond) {
  struct Case {
    const char* what;
    std::vector<std::int64_t> stamps;
    std::int64_t now;
    const char* json;
  };
  const Case cases[] = {
      {"three presents 10 and 30 ms apart",
       {0, 10 * kMs, 40 * kMs},
       40 * kMs,
       R"({"fps":50.0,"frametime_ms":20.0,"low1_fps":null,"sample_frames":3})"},
      {"a stamp exactly one second back counts",
       {0, kFrequency},
       kFrequency,
       R"({"fps":1.0,"frametime_ms":1000.0,"low1_fps":null,"sample_frames":2})"},
      {"one tick more and it does not", {0, kFrequency + 1}, kFrequency + 1, "null"},
      {"one present in the last second", {0, 20 * kFrequency}, 20 * kFrequency, "null"},
      {"a second without presents", {0, 10 * kMs}, 10 * kMs + kFrequency + 1, "null"},
      {"two presents at one instant", {5, 5}, 5, "null"},
      {"the window counts, the history is whole",
       {0, 49'900'000, 50'000'000},
       50'000'000,
       R"({"fps":100.0,"frametime_ms":10.0,"low1_fps":null,"sample_frames":3})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stats_json(compute_frame_stats(presenting(c.stamps), 7, c.now)), c.json) << c.what;
  }
  // A process with no history, and an empty store, both give no figures.
  EXPECT_EQ(stats_json(compute_frame_stats(presenting({0, 10 * kMs}), 8, 10 * kMs)), "null");
  EXPECT_EQ(stats_json(compute_frame_stats(FrameHistories(kFrequency), 7, 0)), "null");
}

// In steady(100, 10 ms, 50 ms) the longest of the 99 intervals is 50 ms, which gives 20 fps.
// two_slow shifts every stamp from index 100 on by 30 ms, which makes the interval before it 40
// ms. The 25 fps result shows that this interval is found even though it lies more than a second
// before the last stamp.
TEST(ComputeFrameStatsTest, TheLowRateIsThe99thPercentileIntervalFromTheHundredthStamp) {
  struct Case {
    const char* what;
    std::vector<std::int64_t> stamps;
    std::optional<double> low1_fps;
  };
  std::vector<std::int64_t> two_slow = steady(200, 10 * kMs, 50 * kMs);
  // A 40 ms interval in the middle as well: of 199 intervals, index 197 is the second longest.
  for (std::size_t i = 100; i < two_slow.size(); ++i) two_slow[i] += 30 * kMs;
  const Case cases[] = {
      {"99 stamps have none", steady(99, 10 * kMs, 50 * kMs), std::nullopt},
      {"the 100th brings the longest interval's rate", steady(100, 10 * kMs, 50 * kMs), 20.0},
      {"of 200 the second longest", two_slow, 25.0},
      {"an empty interval at the percentile has none", steady(200, 0, 10 * kMs), std::nullopt},
  };
  for (const Case& c : cases) {
    // now is the last stamp, so every case has a nonzero span inside the one-second window and
    // yields figures; sample_frames must equal the number of stamps recorded.
    const std::optional<FrameStats> stats =
        compute_frame_stats(presenting(c.stamps), 7, c.stamps.back());
    ASSERT_TRUE(stats.has_value()) << c.what;
    EXPECT_EQ(stats->low1_fps, c.low1_fps) << c.what;
    EXPECT_EQ(stats->sample_frames, c.stamps.size()) << c.what;
  }
}

TEST(FrameStatsTest, FiguresThatAreNotFiniteAreNull) {
  // Infinity and NaN in any figure are written as null, while sample_frames stays a number.
  const FrameStats stats{.fps = std::numeric_limits<double>::infinity(),
                         .frametime_ms = std::numeric_limits<double>::quiet_NaN(),
                         .low1_fps = std::numeric_limits<double>::infinity(),
                         .sample_frames = 4};
  EXPECT_EQ(stats_json(stats),
            R"({"fps":null,"frametime_ms":null,"low1_fps":null,"sample_frames":4})");
  // A finite 60.0 keeps its decimal point, and 1e300 is written in exponent form.
  EXPECT_EQ(stats_json(FrameStats{.fps = 0.1, .frametime_ms = 1e300, .low1_fps = 60.0}),
            R"({"fps":0.1,"frametime_ms":1e+300,"low1_fps":60.0,"sample_frames":0})");
}

// A missing, zero or negative frequency falls back to 10,000,000; any positive value is used as
// given.
TEST(StoreFrequencyTest, ACounterWithoutAUsableFrequencyCountsTenMegahertz) {
  EXPECT_EQ(store_frequency(std::nullopt), 10'000'000);
  EXPECT_EQ(store_frequency(0), 10'000'000);
  EXPECT_EQ(store_frequency(-3'000'000), 10'000'000);
  EXPECT_EQ(store_frequency(3'000'000), 3'000'000);
}

// Only the DXGI provider with id 42 and the D3D9 provider with id 1 are counted; swapped ids, id
// 43 and an unrelated provider GUID are not. Each case uses a new process id, so a count of one or
// zero belongs to that event alone.
TEST(OnTraceEventTest, OnlyTheTwoPresentEventsAreCounted) {
  FrameTimeStore store(kFrequency);
  const platform::Guid other{
      0x68FDD900, 0x4A3E, 0x11D1, {0x84, 0xF4, 0, 0, 0xF8, 0x04, 0x64, 0xE3}};
  struct Case {
    platform::Guid provider;
    std::uint16_t id;
    bool counted;
  };
  const Case cases[] = {
      {platform::kDxgiProvider, 42, true},  {platform::kD3d9Provider, 1, true},
      {platform::kDxgiProvider, 1, false},  {platform::kD3d9Provider, 42, false},
      {platform::kDxgiProvider, 43, false}, {other, 42, false},
  };
  std::uint32_t pid = 100;
  for (const Case& c : cases) {
    const platform::TraceEvent event{
        .provider = c.provider, .id = c.id, .process_id = ++pid, .timestamp = 9};
    on_trace_event(&event, store);
    // Locks the store's guarded histories to read the stamps of this one process.
    EXPECT_EQ(kept(**store.guarded.lock(), pid).size(), c.counted ? 1u : 0u) << c.id;
  }
  // A null event pointer is handed to the callback; the test only needs this call to return.
  on_trace_event(nullptr, store);
}

// Two presents 10 ms apart give figures. Then a guard is held while an exception unwinds, which
// leaves the lock poisoned. After that a new present is dropped, and the figures query returns
// nothing instead of reading the store.
TEST(OnTraceEventTest, APoisonedStoreDropsEventsAndGivesNoFigures) {
  FrameTimeStore store(kFrequency);
  platform::TraceEvent event{
      .provider = platform::kDxgiProvider, .id = 42, .process_id = 5, .timestamp = 0};
  on_trace_event(&event, store);
  event.timestamp = 10 * kMs;
  on_trace_event(&event, store);
  EXPECT_TRUE(frame_stats_for(store, 5, 10 * kMs).has_value());
  try {
    auto held = store.guarded.lock();
    throw std::runtime_error("a fault while the store is held");
  } catch (const std::runtime_error&) {
  }
  event.timestamp = 20 * kMs;
  on_trace_event(&event, store);  // dropped, without reaching the trace system
  EXPECT_TRUE(store.guarded.is_poisoned());
  EXPECT_EQ(frame_stats_for(store, 5, 20 * kMs), std::nullopt);
}

}  // namespace
}  // namespace zintrel
