// The live figures, the memory ranking and the working-set trim, through the dispatcher as the
// pages call them, on a source of figures the test sets.
#include "sysmon/system_monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "commands/command_harness.h"
#include "crash/crash_log.h"
#include "crash/crash_reporter.h"
#include "crash/panic.h"
#include "platform/process.h"
#include "sysmon/fake_system_info.h"
#ifndef _WIN32
#include "platform/sim/state/sim_drives.h"
#include "platform/sim/state/sim_pc.h"
#endif
#include "sysmon/windows_build.h"
#include "systemprofile/system_profile.h"

namespace zintrel {
namespace {

using platform::ListedProcess;
using testing::failure;
using testing::success;

class SystemMonitorTest : public testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    app().states().manage(new_sysmon_state(source));
  }

  testing::FakeSystemInfo source;
};

TEST_F(SystemMonitorTest, TheRankingSumsPerExactNameAndKeepsTheEightLargest) {
  source.processes = {{10, "a.exe", 100}, {11, "a.exe", 50}, {12, "A.exe", 120}};
  EXPECT_EQ(call("top_memory_processes"),
            success(R"([{"name":"a.exe","mem_bytes":150},{"name":"A.exe","mem_bytes":120}])"));

  // Processes without an image name rank under their own names; an empty name adds to no row.
  source.processes = {{0, std::nullopt, 1},
                      {4, std::nullopt, 2},
                      {77, std::nullopt, 3},
                      {78, std::nullopt, 4},
                      {79, "", 500}};
  EXPECT_EQ(call("top_memory_processes"),
            success(R"([{"name":"<no name> Process 78","mem_bytes":4},)"
                    R"({"name":"<no name> Process 77","mem_bytes":3},)"
                    R"({"name":"System","mem_bytes":2},{"name":"Idle","mem_bytes":1}])"));

  source.processes.clear();
  for (std::uint32_t i = 1; i <= 10; ++i) {
    source.processes.push_back({i, "p" + std::to_string(i) + ".exe", i * 10});
  }
  const auto rows = top_memory_processes(*app().states().get<SysMonState>());
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 8u);
  EXPECT_EQ(rows->front(), (ProcessMemoryUsage{"p10.exe", 100}));
  EXPECT_EQ(rows->back(), (ProcessMemoryUsage{"p3.exe", 30}));

  // Ended processes leave the table.
  source.processes.clear();
  EXPECT_EQ(call("top_memory_processes"), success("[]"));
}

// Each reading of the fake's processor times covers 1000 units over its two logical processors.
TEST(SystemCollectorTest, AProcessesCpuUseIsItsShareOfTheTimeBetweenTableRefreshesPerProcessor) {
  testing::FakeSystemInfo source;
  ListedProcess busy{10, "busy.exe", 1, std::nullopt, 0};
  ListedProcess restarted{11, "restarted.exe", 1, std::nullopt, 0};
  busy.cpu_time = 4000;
  restarted.cpu_time = 900;
  source.processes = {busy, restarted};
  SystemCollector collector(source);
  collector.refresh_processes(true);
  EXPECT_EQ(collector.processes().at(10).cpu_pct, 0.0f) << "one sample has no rate yet";
  source.processes[0].cpu_time = 4250;
  source.processes[1].cpu_time = 100;  // a new process under an old id: no rate, no wrap-around
  ListedProcess fresh{12, "fresh.exe", 1, std::nullopt, 0};
  fresh.cpu_time = 500;
  source.processes.push_back(fresh);
  collector.refresh_processes(true);
  EXPECT_EQ(collector.processes().at(10).cpu_pct, 50.0f);
  EXPECT_EQ(collector.processes().at(11).cpu_pct, 0.0f);
  EXPECT_EQ(collector.processes().at(12).cpu_pct, 0.0f);
  source.processes[0].cpu_time = 4250;
  collector.refresh_processes(true);
  EXPECT_EQ(collector.processes().at(10).cpu_pct, 0.0f);
  EXPECT_EQ(collector.processes().at(11).cpu_pct, 0.0f);
}

TEST_F(SystemMonitorTest, ProcessorLoadIsMeasuredAtMostOnceInTwoHundredMilliseconds) {
  const auto load_of = [this] {
    auto stats = system_stats(*app().states().get<SysMonState>());
    EXPECT_TRUE(stats.ok());
    return stats.ok() ? stats->cpu_usage : -1.0f;
  };
  // Swaps the date of the last refresh with `when`.
  const auto redate_last_refresh = [this](std::chrono::steady_clock::time_point& when) {
    auto locked = app().states().get<SysMonState>()->guarded.lock();
    ASSERT_TRUE(locked.has_value());
    std::swap((*locked)->last_cpu_refresh, when);
  };
  // The first sample measures since start-up rather than answering 0.
  EXPECT_EQ(load_of(), 25.0f);
  source.load_percent = 75;
  // A loaded machine can stall this thread past the interval between two calls, so the first
  // refresh is dated where no stall reaches it while the second sample is taken.
  auto when = std::chrono::steady_clock::now() + std::chrono::hours(1);
  redate_last_refresh(when);
  EXPECT_EQ(load_of(), 25.0f) << "a second sample right after shares the first one's load";
  redate_last_refresh(when);
  std::this_thread::sleep_for(kCpuRefreshInterval + std::chrono::milliseconds(20));
  EXPECT_EQ(load_of(), 75.0f);
}

TEST_F(SystemMonitorTest, TheTrimTriesEveryProcessButIdleAndSystemAndNeverWraps) {
  source.processes = {{0, std::nullopt, 1}, {4, std::nullopt, 1}, {100, "a.exe", 1},
                      {200, "b.exe", 1},    {300, "c.exe", 1},    {400, "d.exe", 1}};
  source.trim_outcomes = {{200, platform::TrimOutcome::not_opened},
                          {300, platform::TrimOutcome::not_trimmed}};
  EXPECT_EQ(call("clean_ram"),
            success(R"({"freed_bytes":200,"trimmed_processes":2,"skipped_processes":4,)"
                    R"("ram_used_before":3000,"ram_used_after":2800,"ram_total":8000})"));
  EXPECT_EQ(source.trimmed_ids(), (std::vector<std::uint32_t>{100, 200, 300, 400}));

  // Memory in use grew meanwhile: nothing freed, not a wrapped-around figure.
  source.used_change_per_trim = 150;
  const auto grown = clean_ram(*app().states().get<SysMonState>());
  ASSERT_TRUE(grown.ok());
  EXPECT_EQ(grown->freed_bytes, 0u);
  EXPECT_GT(grown->ram_used_after, grown->ram_used_before);
  EXPECT_EQ(grown->trimmed_processes + grown->skipped_processes, source.processes.size());
}

TEST_F(SystemMonitorTest, AFaultWhileHoldingTheStatePoisonsItForTheThreeCommandsOnly) {
  const std::filesystem::path folder = data_dir();
  const PanicHook previous =
      set_panic_hook([folder](const PanicInfo& info) { record_panic(folder, "app", info); });
  source.throw_on_times = true;
  EXPECT_EQ(call("system_stats"),
            failure("command system_stats panicked: processor counters broke"));
  set_panic_hook(previous);
  const std::vector<CrashReport> reports = read_crash_reports(folder);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports.front().message, "processor counters broke");

  source.throw_on_times = false;
  for (const char* command : {"system_stats", "top_memory_processes", "clean_ram"}) {
    EXPECT_EQ(call(command), failure("system monitor state is unavailable")) << command;
  }
  EXPECT_TRUE(source.trimmed_ids().empty()) << "the poisoned state's collector is not touched";
#ifndef _WIN32  // the profile's sources are the simulated PC's
  app().states().manage(std::make_shared<SystemProfileState>());
  EXPECT_TRUE(call("system_profile").success);
#endif
}

TEST_F(SystemMonitorTest, AStateThatWasNeverRegisteredIsNamed) {
  app().states().manage(std::shared_ptr<SysMonState>());
  EXPECT_EQ(call("clean_ram"),
            failure("state not managed for field `state` on command `clean_ram`. You must call "
                    "`.manage()` before using this command"));
}

TEST(WindowsBuildNumberTest, OnlyAnUnsignedDecimalWithAnOptionalPlusCounts) {
  const std::pair<std::string_view, std::optional<std::uint32_t>> cases[] = {
      {"22000", 22000u},           {"+21999", 21999u},
      {"4294967295", 4294967295u}, {"4294967296", std::nullopt},
      {"+", std::nullopt},         {"", std::nullopt},
      {"-1", std::nullopt},        {"++1", std::nullopt},
      {" 19045", std::nullopt},    {"19045a", std::nullopt},
  };
  for (const auto& [text, number] : cases) {
    EXPECT_EQ(parse_windows_build_number(text), number) << text;
  }
}

#ifndef _WIN32  // the product name and the disks of the simulated PC

TEST_F(SystemMonitorTest, ASampleNamesWindowsByItsBuildAndMeasuresTheSystemDrive) {
  const testing::Target product{platform::RegistryHive::local_machine,
                                "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "ProductName"};
  const testing::Target build{product.hive, product.path, "CurrentBuildNumber"};
  const auto sz = [](std::string_view text) {
    return platform::RegistryData{platform::kRegSz, *utf8_to_utf16le(text, NulTerminator::append)};
  };
  put(product, sz("Windows 10 Pro"));
  put(build, sz("22631"));
  testing::ScopedEnv drive("SystemDrive", std::nullopt);
  const std::string expected =
      R"({"cpu_usage":25.0,"cpu_name":"Test CPU 3000","cpu_cores":2,"ram_used":3000,)"
      R"("ram_total":8000,"disk_used":296352743424,"disk_total":511101108224,)"
      R"("os_name":"Windows 11 Pro","uptime_secs":90061})";
  EXPECT_EQ(call("system_stats"), success(expected));

  put(build, sz("19045"));
  // The processor list changes only with the load's refresh.
  source.brands.clear();
  std::this_thread::sleep_for(kCpuRefreshInterval + std::chrono::milliseconds(20));
  auto stats = system_stats(*app().states().get<SysMonState>());
  ASSERT_TRUE(stats.ok());
  EXPECT_EQ(stats->os_name, "Windows 10 Pro");
  EXPECT_EQ(stats->cpu_name, "CPU");
  put(product, std::nullopt);
  EXPECT_EQ(system_stats(*app().states().get<SysMonState>())->os_name, "Windows");

  // The system drive is a byte-wise prefix of a mount point: "D:" matches "D:\", "d:" does not;
  // available space above the total counts as nothing used.
  ASSERT_TRUE(platform::sim::update_state(platform::sim::kDrivesState, [](Json& drives) {
                drives["volumes"] = Json::array({Json{{"mount_point", "D:\\"},
                                                      {"kind", "hdd"},
                                                      {"total_bytes", 1000},
                                                      {"free_bytes", 1200}}});
                return Ok();
              }).ok());
  for (const auto& [variable, total] :
       {std::pair<const char*, std::uint64_t>{"D:", 1000}, {"d:", 0}}) {
    testing::ScopedEnv system_drive("SystemDrive", variable);
    stats = system_stats(*app().states().get<SysMonState>());
    EXPECT_EQ(stats->disk_total, total) << variable;
    EXPECT_EQ(stats->disk_used, 0u) << variable;
  }
}

TEST_F(SystemMonitorTest, OnTheSimulatedPcATrimFreesTheWorkingSetsOfTheProcessesItMayOpen) {
  app().states().manage(new_sysmon_state());
  // Of seven processes, the idle and System ones and csrss.exe cannot be opened; this test's own
  // process is listed beside them, without a working set to trim.
  auto self = platform::current_executable_path();
  ASSERT_TRUE(self.ok());
  const std::string own_name = path_to_utf8(self->filename());
  constexpr std::uint64_t kMiB = 1024 * 1024;
  const std::uint64_t freed = (180 + 420 + 260 + 90) * kMiB;
  const std::uint64_t used_before = 7 * 1024 * kMiB;
  EXPECT_EQ(call("clean_ram"),
            success(R"({"freed_bytes":)" + std::to_string(freed) +
                    R"(,"trimmed_processes":4,"skipped_processes":4,"ram_used_before":)" +
                    std::to_string(used_before) + R"(,"ram_used_after":)" +
                    std::to_string(used_before - freed) + R"(,"ram_total":17179869184})"));
  // Rows of equal memory keep the process table's order, which is by process id; this
  // process's id is whatever the machine gave it.
  std::vector<std::pair<std::uint32_t, std::string>> emptied = {
      {1040, "explorer.exe"},
      {2210, "browser.exe"},
      {3300, "zintrel.exe"},
      {platform::current_process_id(), own_name}};
  std::sort(emptied.begin(), emptied.end());
  std::string rows = R"([{"name":"csrss.exe","mem_bytes":6291456},{"name":"System","mem_bytes":)"
                     R"(2097152},{"name":"Idle","mem_bytes":8192})";
  for (const auto& [id, name] : emptied) rows += R"(,{"name":")" + name + R"(","mem_bytes":0})";
  EXPECT_EQ(call("top_memory_processes"), success(rows + "]"));
}

#endif

}  // namespace
}  // namespace zintrel
