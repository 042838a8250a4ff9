// The overlay's snapshot: the bottleneck rules and the reply's layout, and, on the simulated PC,
// the command as the overlay calls it: the figures of the system monitor's state, the first
// graphics card, the foreground window's process and its frame figures.
#include "hud/hud_snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/json.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <chrono>
#include <functional>
#include <stdexcept>

#include "drives/maintenance_fixture.h"
#include "platform/event_trace.h"
#include "platform/sim/state/sim_event_trace.h"
#include "platform/sim/state/sim_sensors.h"
#include "platform/sim/state/sim_system_info.h"
#include "sysmon/fake_system_info.h"
#else
#include <windows.h>

#include <algorithm>

#include "platform/process.h"
#include "platform/system_info.h"
#include "sysmon/sysmon_state.h"
#endif

namespace zintrel {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(BottleneckTest, TheFirstRuleThatHoldsDecides) {
  struct Case {
    float cpu;
    std::optional<float> gpu;
    Bottleneck expected;
  } const cases[] = {
      {99, std::nullopt, Bottleneck::idle},  // no graphics card: idle at any load
      {20, 24, Bottleneck::idle},
      {24.9f, 24.9f, Bottleneck::idle},
      {20, 25, Bottleneck::balanced},
      {25, 20, Bottleneck::balanced},
      {59.9f, 85, Bottleneck::gpu},
      {60, 85, Bottleneck::balanced},
      {0, 100, Bottleneck::gpu},
      {85, 59.9f, Bottleneck::cpu},
      {85, 60, Bottleneck::balanced},
      {90, 90, Bottleneck::balanced},
      // Every comparison with a NaN is false.
      {kNaN, 10, Bottleneck::balanced},
      {10, kNaN, Bottleneck::balanced},
      {kNaN, 90, Bottleneck::balanced},
      {90, kNaN, Bottleneck::balanced},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bottleneck_name(classify_bottleneck(c.cpu, c.gpu)),
              std::string(bottleneck_name(c.expected)))
        << c.cpu << " / " << (c.gpu ? std::to_string(*c.gpu) : "none");
  }
}

TEST(HudSnapshotJsonTest, EveryKeyInOrderAbsentAndNonFiniteFiguresNull) {
  HudSnapshot full;
  full.cpu_pct = 12.3f;
  full.ram_used_mb = 4096;
  full.ram_total_mb = 16384;
  full.gpu_pct = 97.5f;
  full.gpu_temp_c = 71;
  full.vram_used_mb = 6000;
  full.vram_total_mb = 8192;
  full.bottleneck = Bottleneck::gpu;
  full.foreground = platform::ForegroundProcess{"Game", 4242, "Above normal"};
  full.fps = FrameStats{144, 6.9, std::nullopt, 700};
  EXPECT_EQ(write_json(serialize_hud_snapshot(full), JsonLayout::compact).value(),
            R"({"cpu_pct":12.3,"ram_used_mb":4096,"ram_total_mb":16384,"gpu_pct":97.5,)"
            R"("gpu_temp_c":71.0,"vram_used_mb":6000,"vram_total_mb":8192,"bottleneck":"gpu",)"
            R"("foreground":{"name":"Game","pid":4242,"priority":"Above normal"},)"
            R"("fps":{"fps":144.0,"frametime_ms":6.9,"low1_fps":null,"sample_frames":700}})");

  HudSnapshot empty;
  empty.cpu_pct = kNaN;
  empty.gpu_pct = std::numeric_limits<float>::infinity();
  empty.gpu_temp_c = kNaN;
  EXPECT_EQ(write_json(serialize_hud_snapshot(empty), JsonLayout::compact).value(),
            R"({"cpu_pct":null,"ram_used_mb":0,"ram_total_mb":0,"gpu_pct":null,)"
            R"("gpu_temp_c":null,"vram_used_mb":null,"vram_total_mb":null,"bottleneck":"idle",)"
            R"("foreground":null,"fps":null})");
}

#ifndef _WIN32  // the simulated PC's cards, windows and processes

using platform::sim::kSensorsState;
using platform::sim::kSystemInfoState;
using testing::success;

using testing::kGiB;
constexpr std::int64_t kMs = 10'000;  // ticks of the simulated 10 MHz counter

class HudSnapshotCommandTest : public testing::MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    // 8 GiB, of which one byte short of a MiB is in use.
    source_.memory = {8 * kGiB, 8 * kGiB - 1'048'575};
    renew_sysmon_state();
    // The counter stands still, so that the frame figures are those of the planted presents.
    change_state(platform::sim::kEventTraceState, [](Json& state) {
      state = platform::sim::default_event_trace_state();
      state["counter"]["ticks"] = 40 * kMs;
    });
  }
  void TearDown() override {
    set_thermal_tool_limit(kThermalToolLimit);
    MaintenanceTest::TearDown();
  }

  // A state made now: its first processor reading takes a new sample at the source's load.
  void renew_sysmon_state() {
    state_ = new_sysmon_state(source_);
    app().states().manage(state_);
  }

  void change_state(std::string_view name, const std::function<void(Json&)>& change) {
    auto current = platform::sim::read_state(sim_root(), name);
    ASSERT_TRUE(current.ok()) << current.error();
    change(*current);
    set_state(name, *current);
  }
  void set_card_load(const char* utilization) {
    change_state(kSensorsState,
                 [&](Json& state) { state["cards"][0]["utilization.gpu"] = utilization; });
  }
  // Adds `row` to the process table and puts the process of `foreground` in front.
  void set_foreground(Json foreground, std::optional<Json> row = std::nullopt) {
    change_state(kSystemInfoState, [&](Json& state) {
      if (row) state["processes"].push_back(*row);
      state["foreground_pid"] = foreground;
    });
  }

  // Presents of `pid` at these milliseconds, as the trace reader hands them over.
  static void present(std::uint32_t pid, std::initializer_list<std::int64_t> ms) {
    for (const std::int64_t at : ms) {
      const platform::TraceEvent event{.provider = platform::kDxgiProvider,
                                       .id = platform::kDxgiPresentEventId,
                                       .process_id = pid,
                                       .timestamp = at * kMs};
      on_trace_event(&event, frame_time_store());
    }
  }

  Json snapshot() {
    const host::Reply reply = call("hud_snapshot");
    EXPECT_TRUE(reply.success) << reply.json;
    return reply.success ? Json::parse(reply.json) : Json::object();
  }

  testing::FakeSystemInfo source_;
  std::shared_ptr<SysMonState> state_;
};

constexpr char kExplorer[] = R"({"name":"explorer","pid":1040,"priority":"Normal"})";
constexpr char kThreePresents[] =
    R"({"fps":50.0,"frametime_ms":20.0,"low1_fps":null,"sample_frames":3})";

TEST_F(HudSnapshotCommandTest, TheDefaultPcShowsItsLoadMemoryCardAndTheDesktop) {
  source_.load_percent = 25;
  renew_sysmon_state();
  EXPECT_EQ(call("hud_snapshot"),
            success(std::string(R"({"cpu_pct":25.0,"ram_used_mb":0,"ram_total_mb":8192,)") +
                    R"("gpu_pct":12.0,"gpu_temp_c":45.0,"vram_used_mb":1024,)" +
                    R"("vram_total_mb":8192,"bottleneck":"balanced","foreground":)" + kExplorer +
                    R"(,"fps":null})"));

  // The load is the system monitor's, sampled by its 200 ms rule: a second snapshot at once
  // repeats the figure.
  source_.load_percent = 90;
  EXPECT_EQ(snapshot()["cpu_pct"], 25.0);
}

TEST_F(HudSnapshotCommandTest, TheBottleneckFollowsTheProcessorAndTheFirstCard) {
  struct Case {
    double cpu;  // the source's load; 59.85 reads as 59.9 in its units of a thousandth
    const char* gpu;
    const char* expected;
  } const cases[] = {
      {20, "24", "idle"},  {20, "25", "balanced"}, {59.85, "85", "gpu"},
      {85, "59.9", "cpu"}, {90, "90", "balanced"}, {99, "[N/A]", "idle"},
  };
  for (const Case& c : cases) {
    source_.load_percent = c.cpu;
    renew_sysmon_state();
    set_card_load(c.gpu);
    EXPECT_EQ(snapshot()["bottleneck"], c.expected) << c.cpu << " / " << c.gpu;
  }
}

TEST_F(HudSnapshotCommandTest, WithoutACardOrWhenNvidiaSmiHangsTheGpuFiguresAreNull) {
  const auto gpu_figures = [&] {
    const Json reply = snapshot();
    return Json::array({reply["gpu_pct"], reply["gpu_temp_c"], reply["vram_used_mb"],
                        reply["vram_total_mb"], reply["bottleneck"]})
        .dump();
  };
  source_.load_percent = 100;
  renew_sysmon_state();
  change_state(kSensorsState, [](Json& state) { state["cards"] = Json::array(); });
  EXPECT_EQ(gpu_figures(), R"([null,null,null,null,"idle"])");

  set_thermal_tool_limit(std::chrono::milliseconds(1500));
  change_state(kSensorsState, [](Json& state) {
    state = platform::sim::default_sensors_state();
    state["nvidia_smi"]["hang"] = true;
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(gpu_figures(), R"([null,null,null,null,"idle"])");
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500))
      << "the reading waited for the tool's limit";
}

TEST_F(HudSnapshotCommandTest, TheStateItReadsIsTheSystemMonitors) {
  app().states().manage(std::shared_ptr<SysMonState>());
  EXPECT_EQ(call("hud_snapshot"),
            testing::failure("state not managed for field `state` on command `hud_snapshot`. You "
                             "must call `.manage()` before using this command"));
}

TEST_F(HudSnapshotCommandTest, APoisonedStateGivesZerosAndTheRestIsStillFilled) {
  try {
    auto held = state_->guarded.lock();
    throw std::runtime_error("a fault while sampling");
  } catch (const std::runtime_error&) {
  }
  ASSERT_TRUE(state_->guarded.is_poisoned());
  EXPECT_EQ(call("hud_snapshot"),
            success(std::string(R"({"cpu_pct":0.0,"ram_used_mb":0,"ram_total_mb":0,)") +
                    R"("gpu_pct":12.0,"gpu_temp_c":45.0,"vram_used_mb":1024,)" +
                    R"("vram_total_mb":8192,"bottleneck":"idle","foreground":)" + kExplorer +
                    R"(,"fps":null})"));
}

Json table_row(std::uint32_t id, Json image_path, std::uint32_t priority_class = 0x20,
               bool openable = true) {
  return Json{{"id", id},
              {"name", "game.exe"},
              {"working_set_bytes", 1024},
              {"openable", openable},
              {"image_path", std::move(image_path)},
              {"priority_class", priority_class}};
}

TEST_F(HudSnapshotCommandTest, TheForegroundWindowsProcessIsNamedAndItsFramesCounted) {
  const std::string at_limit = "C:\\" + std::string(252, 'x') + ".exe";  // 259 units
  struct Case {
    const char* what;
    Json foreground_pid;
    std::optional<Json> row;
    std::string foreground;  // the reply's member
    std::string fps;
  } const cases[] = {
      {"no window in front", nullptr, std::nullopt, "null", "null"},
      // Frames of process 0 exist, but an id of 0 is not asked for.
      {"a window without a process id", 0, std::nullopt, "null", "null"},
      {"a doubled ending", 7000, table_row(7000, "C:\\Games\\Game.exe.exe", 0x80),
       R"({"name":"Game","pid":7000,"priority":"High"})", kThreePresents},
      {"an upper-case ending", 7001, table_row(7001, "D:\\GAME.EXE", 0x40),
       R"({"name":"GAME.EXE","pid":7001,"priority":"Low"})", "null"},
      {"forward slashes, an unknown class", 7002, table_row(7002, "C:/Tools/tool", 0),
       R"({"name":"tool","pid":7002,"priority":"Unknown"})", "null"},
      {"a path that fills the buffer", 7003, table_row(7003, at_limit),
       R"({"name":")" + std::string(252, 'x') + R"(","pid":7003,"priority":"Normal"})", "null"},
      {"a path longer than the buffer", 7004, table_row(7004, "C:\\y" + at_limit.substr(2)), "null",
       "null"},
      {"a name that is only the ending", 7005, table_row(7005, "C:\\Games\\.exe"), "null", "null"},
      {"no image path", 7006, table_row(7006, nullptr), "null", "null"},
      {"another user's process", 7007, table_row(7007, "C:\\Games\\Game.exe", 0x20, false), "null",
       kThreePresents},
      {"a process that has ended", 7008, std::nullopt, "null", kThreePresents},
  };
  present(0, {0, 10, 40});
  for (const std::uint32_t pid : {7000u, 7007u, 7008u}) present(pid, {0, 10, 40});
  for (const Case& c : cases) {
    set_foreground(c.foreground_pid, c.row);
    const Json reply = snapshot();
    EXPECT_EQ(reply["foreground"].dump(), c.foreground) << c.what;
    EXPECT_EQ(reply["fps"].dump(), c.fps) << c.what;
  }
}

#endif

#ifdef _WIN32  // Windows' desktop, under headless Wine on the build machines

// Under Wine the desktop window belongs to Wine's own explorer.exe, as Explorer's desktop does on
// Windows: the overlay names its process "explorer", as it names the desktop when that is in
// front. Which window is in front is hud_display_tests' to check, on a display: here it depends
// on what the suites sharing the Wine prefix opened and closed before.
TEST(HeadlessDesktopTest, TheOverlayNamesTheDesktopsProcessExplorer) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(::GetDesktopWindow(), &pid);
  ASSERT_NE(pid, 0u) << "no desktop window";
  const std::vector<platform::ListedProcess> processes = platform::system_info().list_processes();
  const auto owner = std::find_if(processes.begin(), processes.end(),
                                  [&](const platform::ListedProcess& p) { return p.id == pid; });
  ASSERT_NE(owner, processes.end());
  EXPECT_EQ(owner->image_name, "explorer.exe");
  EXPECT_EQ(platform::foreground_process_info(pid),
            (platform::ForegroundProcess{"explorer", pid, "Normal"}));

  const std::shared_ptr<SysMonState> state = new_sysmon_state();
  const HudSnapshot snapshot = hud_snapshot(*state);
  EXPECT_FALSE(snapshot.fps.has_value()) << "no frames are counted";
  EXPECT_GT(snapshot.ram_total_mb, 0u);
}
#endif

}  // namespace
}  // namespace zintrel
