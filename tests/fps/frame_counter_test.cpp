// The frame counter: the properties block every stop and start hands Windows, and, on the
// simulated PC, its four commands through the dispatcher: the start's steps and their failures,
// the status, and the figures of the presenters the PC's trace delivers on a stepped counter.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "fps/frame_trace.h"

#ifdef _WIN32
#include "commands/command_harness.h"
#include "fps/fps_state.h"
#include "platform/event_trace.h"
#include "platform/process.h"
#include "support/wine_host.h"
#endif

#ifndef _WIN32
#include <chrono>
#include <stdexcept>
#include <thread>

#include "drives/maintenance_fixture.h"
#include "fps/fps_state.h"
#include "platform/sim/state/sim_event_trace.h"
#endif

namespace zintrel {
namespace {

// Checks the fixed byte block every trace start and stop hands Windows, then drives the frame
// counter's commands through `call` on the simulated PC or, under Wine, on Windows' own trace
// calls. On the simulated PC the trace sessions, faults, presenters and counter reading are JSON
// state: `patch_trace` lays changes over it and `sessions` renders it as text. A test first sets
// elevation and trace state, and only then starts a capture. `FpsState` is shared with the app, so
// a test can lock it directly, and teardown stops any capture that is still running.
TEST(TracePropertiesTest, TheBlockIsTheRecordThenTheName) {
  std::array<std::uint8_t, 248> expected{};
  const auto put = [&](std::size_t at, std::uint32_t value) {
    // Writes `value` little-endian, least significant byte first, into four bytes starting at
    // `at`.
    for (int i = 0; i < 4; ++i) expected[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  put(0, 248);       // Wnode.BufferSize
  put(40, 1);        // Wnode.ClientContext: the performance counter's time stamps
  put(44, 0x20000);  // Wnode.Flags: WNODE_FLAG_TRACED_GUID
  put(64, 0x100);    // LogFileMode: EVENT_TRACE_REAL_TIME_MODE
  put(68, 1);        // FlushTimer
  put(116, 120);     // LoggerNameOffset
  const std::string name = "ZintrelFrameCounter";
  // The name is UTF-16LE from offset 120: each ASCII character fills the low byte and the high
  // byte stays zero. The 19 characters and their zero terminator end at byte 160, inside the 248.
  for (std::size_t i = 0; i < name.size(); ++i) expected[120 + 2 * i] = name[i];
  EXPECT_EQ(make_trace_properties().bytes, expected);
}

#ifndef _WIN32  // the simulated PC's trace sessions

using platform::sim::kEventTraceState;
using testing::failure;
using testing::success;

// The failure text a start answers when the process is not elevated.
constexpr char kNeedsAdministrator[] =
    "Measuring frame rate needs a system trace session, which Windows only grants to an "
    "administrator. Restart Zintrel as administrator to use it.";
// At 10 MHz a millisecond is 10,000 ticks, so 40 * kTicksPerMs is a stamp 40 ms after zero.
constexpr std::int64_t kTicksPerMs = 10'000;  // ticks of the simulated 10 MHz counter

class FrameCounterTest : public testing::MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    // Registers the test's own `FpsState` with the app, so the commands act on the object the
    // poisoning test locks.
    app().states().manage(state_);
  }
  void TearDown() override {
    // Stops any capture a test left running, so its session and reader do not outlive the fixture.
    stop_fps_capture_now();
    MaintenanceTest::TearDown();
  }

  // The answer is ignored, since a stop with no capture running also answers success.
  void stop_fps_capture_now() { (void)call("stop_fps_capture"); }

  void set_elevated(bool elevated) {
    // Consent "accept" goes with the elevation flag, so the simulated PC is set up as an elevated
    // process.
    set_state(platform::sim::kElevationState,
              Json{{"processes_start_elevated", elevated}, {"consent", "accept"}});
  }

  // Lays `patch` over the trace state as it is now.
  void patch_trace(const Json& patch) {
    Json current = trace_state();
    // `merge_patch` merges objects key by key and replaces arrays whole. So patching only
    // "counter" keeps the presenters and sessions already set.
    current.merge_patch(patch);
    set_state(kEventTraceState, current);
  }

  Json trace_state() {
    auto current = platform::sim::read_state(sim_root(), kEventTraceState);
    // A failed read is recorded as a test failure, but callers still get an empty object and can
    // go on.
    EXPECT_TRUE(current.ok());
    return current.ok() ? *current : Json::object();
  }

  // The sessions Windows runs, as "<name> <handle> <provider>:<level> ...".
  std::vector<std::string> sessions() {
    std::vector<std::string> running;
    const Json state = trace_state();
    for (const Json& session : state["sessions"]) {
      std::string entry = session["name"].get<std::string>() + " " +
                          std::to_string(session["handle"].get<std::uint64_t>());
      for (const Json& provider : session["providers"]) {
        entry += " " + provider["provider"].get<std::string>() + ":" +
                 std::to_string(provider["level"].get<int>());
      }
      running.push_back(entry);
    }
    return running;
  }

  host::Reply snapshot(std::uint32_t pid) {
    return call("fps_snapshot", "{\"pid\":" + std::to_string(pid) + "}");
  }

  // Waits until the reader has delivered the presenter `pid`, which the test put last.
  void await_figures(std::uint32_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A snapshot answers null until the reader has delivered figures for `pid`. That pid was put
    // last, so the presenters before it have also been delivered.
    while (snapshot(pid) == success("null")) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no figures for " << pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::shared_ptr<FpsState> state_ = std::make_shared<FpsState>();
};

Json presenter(std::uint32_t pid, std::vector<std::int64_t> ticks, const char* provider = "dxgi") {
  return Json{{"pid", pid}, {"provider", provider}, {"ticks", std::move(ticks)}};
}

// The session a run that ended without stopping it left in Windows.
Json left_session(std::uint64_t handle) {
  // Having no providers, it renders as just "ZintrelFrameCounter <handle>".
  return Json{{"name", "ZintrelFrameCounter"}, {"handle", handle}, {"providers", Json::array()}};
}

TEST_F(FrameCounterTest, WithoutAdministratorRightsNothingStarts) {
  EXPECT_EQ(call("start_fps_capture"), failure(kNeedsAdministrator));
  EXPECT_EQ(call("fps_status"), success(R"({"running":false,"elevated":false})"));
  EXPECT_EQ(sessions(), std::vector<std::string>{});
  EXPECT_EQ(snapshot(1), success("null"));
}

TEST_F(FrameCounterTest, ALeftSessionIsReplacedAndASecondStartChangesNothing) {
  set_elevated(true);
  // The left session holds handle 77. The start has to stop it and take the next handle, 78. The
  // second start leaves that one session as it is.
  patch_trace({{"sessions", Json::array({left_session(77)})}, {"next_handle", 78}});
  EXPECT_EQ(call("start_fps_capture"), success("null"));
  EXPECT_EQ(call("start_fps_capture"), success("null"));
  EXPECT_EQ(sessions(), std::vector<std::string>{"ZintrelFrameCounter 78 dxgi:5 d3d9:5"});
  EXPECT_EQ(call("fps_status"), success(R"({"running":true,"elevated":true})"));

  EXPECT_EQ(call("stop_fps_capture"), success("null"));
  EXPECT_EQ(sessions(), std::vector<std::string>{});
  EXPECT_EQ(call("fps_status"), success(R"({"running":false,"elevated":true})"));
  // A second stop, with nothing running, still answers success.
  EXPECT_EQ(call("stop_fps_capture"), success("null"));
}

TEST_F(FrameCounterTest, EachFailingStepAnswersItsTextAndLeavesNoSession) {
  set_elevated(true);
  struct Case {
    Json faults;
    const char* text;
  };
  const Case cases[] = {
      {{{"start", 1450}}, "Windows refused to start the trace session (error 1450)."},
      {{{"enable", {{"dxgi", 87}}}}, "Windows refused to enable the DXGI provider (error 87)."},
      {{{"enable", {{"d3d9", 87}}}},
       "Windows refused to enable the Direct3D 9 provider (error 87)."},
      {{{"open", true}}, "Windows refused to open the trace session for reading."},
      {{{"process", 1}}, "the trace reader stopped immediately (error 1)."},
  };
  // Each case injects one fault, at the session start, a provider enable, the open or the
  // processing, and expects that step's text with no session left behind.
  for (const Case& c : cases) {
    patch_trace({{"faults", c.faults}});
    EXPECT_EQ(call("start_fps_capture"), failure(c.text));
    EXPECT_EQ(sessions(), std::vector<std::string>{}) << c.text;
    EXPECT_EQ(call("fps_status"), success(R"({"running":false,"elevated":true})"));
    // Restoring the default state clears the fault, so the retry shows a failed start leaves
    // nothing that blocks the next.
    set_state(kEventTraceState, platform::sim::default_event_trace_state());
    EXPECT_EQ(call("start_fps_capture"), success("null")) << "the next start tries again";
    EXPECT_EQ(call("stop_fps_capture"), success("null"));
  }
}

TEST_F(FrameCounterTest, ALeftSessionThatCannotBeStoppedKeepsTheNameTaken) {
  set_elevated(true);
  // The stop fault names handle 5, so the left session cannot be removed. The new start is then
  // refused, and the old entry stays as it was.
  patch_trace({{"sessions", Json::array({left_session(5)})}, {"faults", {{"stop", 5}}}});
  EXPECT_EQ(call("start_fps_capture"),
            failure("Windows refused to start the trace session (error 183)."));
  EXPECT_EQ(sessions(), std::vector<std::string>{"ZintrelFrameCounter 5"});
}

// Has the thread starter's signature but always fails with system error 8. This lets the test
// reach the path where the session has started but its reader thread has not.
SysResult<platform::Thread> refuse_thread(std::string, std::size_t, std::function<void()>) {
  return Fail(SystemError{8, "Not enough memory resources are available to process this command."});
}

TEST_F(FrameCounterTest, AReaderThreadThatCannotStartStopsTheSession) {
  set_elevated(true);
  FrameTimeStore store(10'000'000);
  Result<FrameTraceSession> started = start_frame_trace(store, refuse_thread);
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error(),
            "could not start the trace reader: Not enough memory resources are available to "
            "process this command. (os error 8)");
  // The session that was already started is stopped again when the thread cannot start.
  EXPECT_EQ(sessions(), std::vector<std::string>{});
}

TEST_F(FrameCounterTest, APoisonedStateIsUnavailableAndReadsAsNoCapture) {
  set_elevated(true);
  // The guard is destroyed while the exception unwinds. The test expects this to poison the state,
  // so that a start answers "unavailable" and the other commands answer as if no capture ran.
  try {
    auto held = state_->guarded.lock();
    throw std::runtime_error("a fault while the frame counter is held");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(call("start_fps_capture"), failure("the frame counter is unavailable"));
  EXPECT_EQ(call("fps_status"), success(R"({"running":false,"elevated":true})"));
  EXPECT_EQ(call("stop_fps_capture"), success("null"));
  EXPECT_EQ(snapshot(1), success("null"));
  EXPECT_EQ(sessions(), std::vector<std::string>{});
}

TEST_F(FrameCounterTest, ThePidIsAnUnsigned32BitInteger) {
  // 4294967295 is the largest u32 and is accepted. 2^32 and -1 are outside the range and are
  // refused as arguments.
  EXPECT_EQ(call("fps_snapshot", R"({"pid":4294967295})"), success("null"));
  EXPECT_EQ(call("fps_snapshot", R"({"pid":4294967296})"),
            failure("invalid args `pid` for command `fps_snapshot`: invalid value: integer "
                    "`4294967296`, expected u32"));
  EXPECT_EQ(call("fps_snapshot", R"({"pid":-1})"),
            failure("invalid args `pid` for command `fps_snapshot`: invalid value: integer `-1`, "
                    "expected u32"));
}

TEST_F(FrameCounterTest, SnapshotsOfTheDeliveredPresentsOnASteppedCounter) {
  set_elevated(true);
  // Ten-millisecond frames with a 50 ms one last: the 99th or 100th stamp.
  const auto steady = [](std::size_t count) {
    std::vector<std::int64_t> ticks;
    for (std::size_t i = 0; i + 1 < count; ++i)
      ticks.push_back(static_cast<std::int64_t>(i) * 10 * kTicksPerMs);
    // steady(99) gives stamps 0, 10, …, 970 ms and then 1020 ms. steady(100) gives 0 to 980 ms and
    // then 1030 ms.
    ticks.push_back(ticks.back() + 50 * kTicksPerMs);
    return ticks;
  };
  Json presenters = Json::array();
  // Events of other ids and providers, for a process of their own.
  for (const auto& [provider, id] :
       {std::pair{"other", 42}, {"dxgi", 1}, {"d3d9", 42}, {"dxgi", 44}}) {
    // Each of these events keeps pid 1107 but has its provider and id overridden. So the "null"
    // for 1107 below shows none of them is counted.
    Json other = presenter(1107, {0, 10 * kTicksPerMs}, provider);
    other["id"] = id;
    presenters.push_back(other);
  }
  presenters.push_back(presenter(1101, {0, 10 * kTicksPerMs, 40 * kTicksPerMs}));
  presenters.push_back(presenter(1102, {0, 2000 * kTicksPerMs}));
  presenters.push_back(presenter(1103, steady(99)));
  presenters.push_back(presenter(1104, steady(100)));
  presenters.push_back(presenter(1105, {-1, 4990 * kTicksPerMs, 5000 * kTicksPerMs}));
  presenters.push_back(
      presenter(1106, {0, 5000 * kTicksPerMs - 10 * kTicksPerMs, 5000 * kTicksPerMs}));
  presenters.push_back(presenter(1108, {0, 10 * kTicksPerMs}, "d3d9"));
  presenters.push_back(presenter(1199, {0, 10 * kTicksPerMs}));
  // The counter starts at 10 ms, so the default presenter 1199 has delivered by the time
  // `await_figures` returns.
  patch_trace({{"presenters", presenters}, {"counter", {{"ticks", 10 * kTicksPerMs}}}});
  ASSERT_EQ(call("start_fps_capture"), success("null"));
  await_figures(1199);

  struct Case {
    std::uint32_t pid;
    std::int64_t now;
    const char* json;
  };
  // fps is the intervals in the last second over that span. For 1101, the stamps 0, 10 and 40 ms
  // at now = 40 ms give 2 intervals over 40 ms, which is 50 fps and 20 ms a frame. For 1103 at
  // 1020 ms, the 97 stamps from 20 ms give 96 intervals over 1000 ms. The 50 ms frame produces a
  // low1_fps of 20 only once there are 100 samples. For 1105, -1 is 50,000,001 ticks older than
  // 5000 ms, one tick past five seconds.
  const Case cases[] = {
      {1101, 40 * kTicksPerMs,
       R"({"fps":50.0,"frametime_ms":20.0,"low1_fps":null,"sample_frames":3})"},
      // The stamp exactly one second back is in the window: 97 stamps over one second.
      {1103, 1020 * kTicksPerMs,
       R"({"fps":96.0,"frametime_ms":10.416666666666666,"low1_fps":null,"sample_frames":99})"},
      {1104, 1030 * kTicksPerMs,
       R"({"fps":96.0,"frametime_ms":10.416666666666666,"low1_fps":20.0,"sample_frames":100})"},
      // One more than five seconds older than the newest was dropped; exactly five stays.
      {1105, 5000 * kTicksPerMs,
       R"({"fps":100.0,"frametime_ms":10.0,"low1_fps":null,"sample_frames":2})"},
      {1106, 5000 * kTicksPerMs,
       R"({"fps":100.0,"frametime_ms":10.0,"low1_fps":null,"sample_frames":3})"},
      {1108, 10 * kTicksPerMs,
       R"({"fps":100.0,"frametime_ms":10.0,"low1_fps":null,"sample_frames":2})"},
      {1102, 2000 * kTicksPerMs, "null"},      // one present in the last second
      {1101, 1040 * kTicksPerMs + 1, "null"},  // a second without presents
      {1107, 10 * kTicksPerMs, "null"},
  };
  for (const Case& c : cases) {
    // Each snapshot measures its window against the counter reading at the time of the call, so
    // the counter is moved before it.
    patch_trace({{"counter", {{"ticks", c.now}}}});
    EXPECT_EQ(snapshot(c.pid), success(c.json)) << c.pid;
  }

  // Stopping keeps the histories, and the snapshot answers null without a capture.
  EXPECT_EQ(call("stop_fps_capture"), success("null"));
  patch_trace({{"counter", {{"ticks", 40 * kTicksPerMs}}}});
  EXPECT_EQ(snapshot(1101), success("null"));
  // The stored history for 1101 is still there after the stop; only the snapshot command answers
  // null.
  EXPECT_EQ(frame_stats_for(1101).has_value(), true);
}

#endif

#ifdef _WIN32  // Windows' trace calls, under Wine on the build machines

using testing::failure;
using testing::success;

class WindowsFrameCounterTest : public testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    app().states().manage(state_);
  }
  void TearDown() override {
    (void)call("stop_fps_capture");
    CommandTest::TearDown();
  }
  std::shared_ptr<FpsState> state_ = std::make_shared<FpsState>();
};

// Wine 8's trace calls are stubs: stopping, starting and enabling answer success (the session
// handle 0xCAFE4242) and run nothing, and OpenTraceW gives the invalid handle. So the capture
// starts no reader, and its refusal leaves the counter as it was: no session, no figures.
TEST_F(WindowsFrameCounterTest, UnderWineTheSessionStartsButItsReaderIsRefused) {
  // Real Windows runs real sessions, so the stubbed answers this test expects hold only under
  // Wine.
  if (!testing::running_under_wine()) GTEST_SKIP() << "Windows runs real trace sessions";
  const std::u16string name = u"ZintrelFrameCounter";
  platform::TracePropertiesBlock properties = make_trace_properties();
  // A stop by name with handle 0 is the step a start takes first, to clear any session a previous
  // run left behind.
  EXPECT_EQ(platform::stop_trace_session(0, name, properties), 0u);
  platform::TraceSessionHandle session = 0;
  properties = make_trace_properties();
  EXPECT_EQ(platform::start_trace_session(session, name, properties), 0u);
  EXPECT_EQ(session, 0xCAFE4242u);
  EXPECT_EQ(platform::enable_trace_provider(session, platform::kDxgiProvider, 5), 0u);
  EXPECT_EQ(platform::enable_trace_provider(session, platform::kD3d9Provider, 5), 0u);
  FrameTimeStore store(10'000'000);
  FrameTraceSink sink(store);
  // The invalid reader is the open refusal that `start_fps_capture` turns into its failure text
  // below.
  EXPECT_EQ(platform::open_trace_reader(name, sink), platform::kInvalidTraceReader);
  properties = make_trace_properties();
  EXPECT_EQ(platform::stop_trace_session(session, name, properties), 0u);

  // The elevated flag in the status is whatever this process really has, so it is read rather than
  // assumed.
  const std::string elevated = platform::is_process_elevated() ? "true" : "false";
  EXPECT_EQ(call("start_fps_capture"),
            failure("Windows refused to open the trace session for reading."));
  EXPECT_EQ(call("fps_status"), success(R"({"running":false,"elevated":)" + elevated + "}"));
  EXPECT_EQ(call("fps_snapshot", R"({"pid":4})"), success("null"));
  EXPECT_EQ(call("start_fps_capture"),
            failure("Windows refused to open the trace session for reading."))
      << "a refused start leaves nothing to stop the next one";
  // Wine reports a 10,000,000 counter frequency, the same figure the stores in these tests are
  // built with.
  EXPECT_EQ(platform::performance_frequency(), 10'000'000);
}
#endif

}  // namespace
}  // namespace zintrel
