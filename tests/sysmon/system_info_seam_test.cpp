// The system's own system-information and purge seams: Windows' figures (under Wine on the build
// machines) and the simulated PC's, read the way the monitor reads them.
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "memory/standby_purge.h"
#include "platform/memory_purge.h"
#include "platform/process.h"
#include "support/test_support.h"
#include "sysmon/system_collector.h"
#ifdef _WIN32
#include <windows.h>

#include <sstream>

#include "common/utf.h"
#include "support/wine_host.h"
#include "sysmon/system_monitor.h"
#include "x3d/x3d.h"
#else
#include "common/utf.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_system_info.h"
#endif

namespace zintrel {
namespace {

class SystemInfoSeamTest : public ::testing::Test {
#ifndef _WIN32
  testing::TempDir pc_;
  testing::ScopedEnv root_env_{"ZINTREL_SIM_ROOT", path_to_utf8(pc_.path() / "pc")};
#endif
};

TEST_F(SystemInfoSeamTest, TheFiguresAreTheSystemsOwnAndConsistent) {
  platform::SystemInfo& info = platform::system_info();
  const std::vector<std::string> brands = info.processor_brands();
  ASSERT_FALSE(brands.empty());
  EXPECT_TRUE(std::all_of(brands.begin(), brands.end(),
                          [&](const std::string& b) { return b == brands.front(); }));
  const auto first = info.processor_times();
  const auto second = info.processor_times();
  ASSERT_TRUE(first && second);
  EXPECT_LE(second->idle - first->idle, second->total - first->total);
  const platform::PhysicalMemory memory = info.physical_memory();
  EXPECT_GT(memory.total_bytes, 0u);
  EXPECT_LE(memory.available_bytes, memory.total_bytes);
  EXPECT_GT(info.tick_count_ms(), 0u);

  SystemCollector collector(info);
  collector.refresh_cpu();
  collector.refresh_cpu();
  EXPECT_GE(collector.cpu_usage(), 0.0f);
  EXPECT_LE(collector.cpu_usage(), 100.0f);
}

// The length asked for first is the length then written, in whole records; the affinity of this
// process lies within the system's, and setting it to itself is allowed.
TEST_F(SystemInfoSeamTest, TheCacheRecordsAndThisProcesssAffinityAreTheSystemsOwn) {
  platform::SystemInfo& info = platform::system_info();
  const platform::ProcessorInfoAnswer needed = info.cache_information({});
  // Wine on a kernel that does not list the processor's caches has no records to give, and
  // answers the empty buffer in full; the simulated processor always has its caches.
  const bool no_records = needed.succeeded && needed.returned_length == 0;
#ifndef _WIN32
  EXPECT_FALSE(no_records);
#endif
  if (!no_records) {
    EXPECT_FALSE(needed.succeeded);
    ASSERT_GT(needed.returned_length, 0u);
    std::vector<std::uint8_t> buffer(needed.returned_length);
    const platform::ProcessorInfoAnswer answer = info.cache_information(buffer);
    EXPECT_TRUE(answer.succeeded);
    EXPECT_EQ(answer.returned_length, needed.returned_length);
    EXPECT_EQ(buffer[platform::kCacheRecordSizeOffset], platform::kCacheRecordSize);
    EXPECT_EQ(buffer[0], platform::kRelationCache);
  }

  const std::uint32_t self = platform::current_process_id();
  const platform::AffinityQuery own = platform::query_process_affinity(self);
  ASSERT_TRUE(own.opened && own.masks);
  EXPECT_NE(own.masks->process, 0u);
  EXPECT_EQ(own.masks->process & ~own.masks->system, 0u);
  EXPECT_FALSE(platform::query_process_affinity(0xFFFFFFF1u).opened);
  EXPECT_EQ(platform::set_process_affinity_mask(0xFFFFFFF1u, 1),
            platform::AffinityChange::not_opened);
#ifdef _WIN32
  EXPECT_EQ(platform::set_process_affinity_mask(self, own.masks->process),
            platform::AffinityChange::changed);
#endif
}

#ifdef _WIN32
TEST_F(SystemInfoSeamTest, ThisProcessIsListedByItsImageNameAndCanBeTrimmed) {
  platform::SystemInfo& info = platform::system_info();
  const std::uint32_t self = platform::current_process_id();
  const std::vector<platform::ListedProcess> processes = info.list_processes();
  const auto me = std::find_if(processes.begin(), processes.end(),
                               [&](const platform::ListedProcess& p) { return p.id == self; });
  ASSERT_NE(me, processes.end());
  ASSERT_TRUE(me->image_name.has_value());
  EXPECT_EQ(*me->image_name, "sysmon_tests.exe");
  EXPECT_GT(me->working_set_bytes, 0u);
  EXPECT_EQ(info.empty_working_set(self), platform::TrimOutcome::trimmed);
  // Process ids are multiples of 4; this one names no process.
  EXPECT_EQ(info.empty_working_set(0xFFFFFFF1u), platform::TrimOutcome::not_opened);
}

// A child of the test in Windows' list of all processes: its image name and path are the program
// the test started, and its start time the clock's when it started. The trim then tries every
// process of the table once, this one and the child among those it empties, and its memory total
// is Windows' own.
TEST_F(SystemInfoSeamTest, AChildIsListedAsStartedAndTheTrimTriesEveryProcess) {
  const auto seconds_now = [] {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
  };
  const std::uint64_t before = seconds_now();
  platform::SpawnOptions options;
  options.streams.input = platform::ChildStream::piped;
  const auto program = testing::sibling_program("echo_args_program");
  auto child = platform::ChildProcess::spawn(program, {"stdin"}, options);
  ASSERT_TRUE(child.ok()) << child.error().text();
  const std::uint64_t after = seconds_now();

  const std::vector<platform::ListedProcess> processes = platform::system_info().list_processes();
  const auto listed =
      std::find_if(processes.begin(), processes.end(),
                   [&](const platform::ListedProcess& p) { return p.id == child->id(); });
  ASSERT_NE(listed, processes.end());
  EXPECT_EQ(listed->image_name, "echo_args_program.exe");
  ASSERT_TRUE(listed->image_path.has_value());
  EXPECT_TRUE(std::filesystem::equivalent(path_from_utf8(*listed->image_path), program));
  EXPECT_GE(listed->start_time, before);
  EXPECT_LE(listed->start_time, after);

  SystemCollector collector(platform::system_info());
  const RamCleanResult trim = trim_working_sets(collector);
  EXPECT_EQ(trim.trimmed_processes + trim.skipped_processes, collector.processes().size());
  EXPECT_TRUE(collector.processes().contains(child->id()));
  EXPECT_GE(trim.trimmed_processes, 2u);
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  ASSERT_TRUE(::GlobalMemoryStatusEx(&status));
  EXPECT_EQ(trim.ram_total, status.ullTotalPhys);
  EXPECT_LE(trim.ram_used_before, trim.ram_total);
  EXPECT_LE(trim.ram_used_after, trim.ram_total);

  child->standard_input().close();
  ASSERT_TRUE(child->wait().ok());
}

// Wine's token is an elevated administrator's, so the privilege is enabled, and Wine 8's
// NtSetSystemInformation answers success to the memory-list class without purging anything: the
// purge gives a figure pair of the available memory. On Windows without the privilege held the
// refusal carries the status in upper case.
TEST_F(SystemInfoSeamTest, APurgeIsAnsweredWithAFigurePairOrTheRefusalWithItsStatus) {
  EXPECT_NE(platform::enable_profile_single_process_privilege(),
            platform::PrivilegeOutcome::token_not_opened);
  const std::uint64_t total_mb = platform::system_info().physical_memory().total_bytes >> 20;
  const Result<PurgeResult> purged = run_standby_purge();
  if (testing::running_under_wine()) {
    EXPECT_TRUE(platform::is_process_elevated());
    EXPECT_EQ(platform::enable_profile_single_process_privilege(),
              platform::PrivilegeOutcome::enabled);
    EXPECT_EQ(platform::purge_standby_list_now(), 0u);
    ASSERT_TRUE(purged.ok()) << purged.error();
    EXPECT_GT(purged->free_before_mb, 0u);
    EXPECT_LE(purged->free_before_mb, total_mb);
    EXPECT_GT(purged->free_after_mb, 0u);
    EXPECT_LE(purged->free_after_mb, total_mb);
  } else if (!purged.ok()) {
    EXPECT_TRUE(purged.error().starts_with("Windows refused the memory purge (status 0x") ||
                purged.error() ==
                    "the required privilege could not be enabled (administrator rights needed)")
        << purged.error();
    EXPECT_TRUE(purged.error().find_first_of("abcdef") == std::string::npos) << purged.error();
  }
}

// The lines of a host file of Wine's Z: drive that begin with `prefix`.
std::size_t host_lines_starting(const std::string& text, std::string_view prefix) {
  std::istringstream lines(text);
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line);) count += line.starts_with(prefix);
  return count;
}

// The figures against Windows' own processor count and, under Wine, against the host's, which
// Wine passes on: its logical processors, its memory in whole pages and its time since start.
TEST_F(SystemInfoSeamTest, TheProcessorsMemoryAndUptimeAreTheHostsUnderWine) {
  platform::SystemInfo& info = platform::system_info();
  SYSTEM_INFO system{};
  ::GetSystemInfo(&system);
  EXPECT_EQ(info.processor_brands().size(), system.dwNumberOfProcessors);
  const std::optional<std::uint64_t> cores = info.physical_core_count();
  ASSERT_TRUE(cores.has_value());
  EXPECT_LE(*cores, system.dwNumberOfProcessors);
  if (!testing::running_under_wine()) return;

  const std::optional<std::string> cpuinfo = testing::read_host_file("/proc/cpuinfo");
  ASSERT_TRUE(cpuinfo.has_value());
  EXPECT_EQ(info.processor_brands().size(), host_lines_starting(*cpuinfo, "processor\t"));

  const std::optional<std::string> meminfo = testing::read_host_file("/proc/meminfo");
  ASSERT_TRUE(meminfo.has_value());
  std::istringstream fields(meminfo->substr(meminfo->find("MemTotal:") + 9));
  std::uint64_t host_kib = 0;
  fields >> host_kib;
  const platform::PhysicalMemory memory = info.physical_memory();
  EXPECT_LE(memory.total_bytes, host_kib * 1024);
  EXPECT_GE(memory.total_bytes, host_kib * 1024 - 2 * 4096) << "whole pages of the host's total";
  EXPECT_LE(memory.available_bytes, memory.total_bytes);

  // The tick count is the host's time since boot, on a clock of Wine's that the host's NTP slews
  // apart from /proc/uptime's by some parts per million.
  const std::optional<std::string> uptime = testing::read_host_file("/proc/uptime");
  ASSERT_TRUE(uptime.has_value());
  const double host_ms = std::stod(*uptime) * 1000;
  EXPECT_NEAR(static_cast<double>(info.tick_count_ms()), host_ms, 1000 + host_ms / 1000);
}

// Wine builds its cache records from the host's cache folders under /sys: a host that lists
// none gives no records (the empty buffer answered in full), one that does gives whole records
// of levels 1 to 3.
TEST_F(SystemInfoSeamTest, TheCacheRecordsAreTheHostsUnderWine) {
  if (!testing::running_under_wine()) GTEST_SKIP() << "Windows has its own caches";
  const bool host_lists_caches =
      testing::read_host_file("/sys/devices/system/cpu/cpu0/cache/index0/level").has_value();
  platform::SystemInfo& info = platform::system_info();
  const platform::ProcessorInfoAnswer needed = info.cache_information({});
  if (!host_lists_caches) {
    EXPECT_TRUE(needed.succeeded);
    EXPECT_EQ(needed.returned_length, 0u);
    EXPECT_EQ(detect_ccds(), std::vector<CcdInfo>{});
    return;
  }
  ASSERT_FALSE(needed.succeeded);
  std::vector<std::uint8_t> buffer(needed.returned_length);
  ASSERT_TRUE(info.cache_information(buffer).succeeded);
  ASSERT_EQ(buffer.size() % platform::kCacheRecordSize, 0u);
  for (std::size_t at = 0; at < buffer.size(); at += platform::kCacheRecordSize) {
    EXPECT_EQ(buffer[at], platform::kRelationCache);
    EXPECT_GE(buffer[at + platform::kCacheLevelOffset], 1u);
    EXPECT_LE(buffer[at + platform::kCacheLevelOffset], 3u);
  }
}

// Another process's affinity: a child of the test pinned to one processor and given the system's
// mask back, each read back through Windows' own call on a handle of the test's.
TEST_F(SystemInfoSeamTest, AChildsAffinityIsPinnedAndResetAsReadBack) {
  platform::SpawnOptions options;
  options.streams.input = platform::ChildStream::piped;
  auto child = platform::ChildProcess::spawn(testing::sibling_program("echo_args_program"),
                                             {"stdin"}, options);
  ASSERT_TRUE(child.ok()) << child.error().text();
  const auto read_back = [&]() -> std::pair<DWORD_PTR, DWORD_PTR> {
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, child->id());
    DWORD_PTR mask = 0, system = 0;
    EXPECT_TRUE(process != nullptr && ::GetProcessAffinityMask(process, &mask, &system));
    if (process != nullptr) ::CloseHandle(process);
    return {mask, system};
  };
  const auto [initial, system] = read_back();
  ASSERT_NE(system, 0u);
  // A child starts with its parent's mask, which is the system's unless the test itself runs
  // pinned to some processors.
  DWORD_PTR own = 0, own_system = 0;
  ASSERT_TRUE(::GetProcessAffinityMask(::GetCurrentProcess(), &own, &own_system));
  EXPECT_EQ(initial, own);
  const std::uint64_t highest = std::uint64_t{1} << (63 - __builtin_clzll(system));

  EXPECT_TRUE(set_process_affinity(child->id(), highest).ok());
  EXPECT_EQ(read_back().first, highest);
  EXPECT_EQ(process_affinity_mask(child->id()), highest);
  const Status empty = set_process_affinity(child->id(), 0);
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error(), "an empty affinity mask would leave the process no core to run on");
  EXPECT_EQ(read_back().first, highest);
  EXPECT_TRUE(reset_process_affinity(child->id()).ok());
  EXPECT_EQ(read_back().first, system);

  child->standard_input().close();
  auto code = child->wait();
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(*code, 0);
}
#else
TEST_F(SystemInfoSeamTest, TheSimulatedPcListsItsProcessesAndTrimsTheOnesItLets) {
  platform::SystemInfo& info = platform::system_info();
  const std::vector<platform::ListedProcess> processes = info.list_processes();
  // The table's seven, then this test's own process with its real id and start time.
  ASSERT_EQ(processes.size(), 8u);
  EXPECT_EQ(processes[7].id, platform::current_process_id());
  EXPECT_EQ(processes[7].start_time,
            platform::sim::live_process_start_time(platform::current_process_id()));
  EXPECT_GT(processes[7].start_time, 0u);
  EXPECT_EQ(processes[7].working_set_bytes, 0u);
  EXPECT_EQ(info.empty_working_set(processes[7].id), platform::TrimOutcome::not_opened);
  EXPECT_EQ(processes[0].id, 0u);
  EXPECT_FALSE(processes[0].image_name.has_value());
  EXPECT_EQ(info.physical_core_count(), 8u);
  const std::uint64_t before = info.physical_memory().available_bytes;
  EXPECT_EQ(info.empty_working_set(4), platform::TrimOutcome::not_opened);
  EXPECT_EQ(info.empty_working_set(612), platform::TrimOutcome::not_opened);
  EXPECT_EQ(info.empty_working_set(99999), platform::TrimOutcome::not_opened);
  EXPECT_EQ(info.empty_working_set(1040), platform::TrimOutcome::trimmed);
  EXPECT_EQ(info.physical_memory().available_bytes, before + 180 * 1024 * 1024);
  EXPECT_EQ(info.list_processes()[3].working_set_bytes, 0u);
}

TEST_F(SystemInfoSeamTest, OnTheSimulatedPcTheProgramsOwnProcessesAreListedWhileTheyRun) {
  namespace sim = platform::sim;
  Json table = sim::default_system_info_state();
  table["processes"] = Json::array({{{"id", 40},
                                     {"name", "game.exe"},
                                     {"working_set_bytes", 1},
                                     {"image_path", "C:\\g.exe"},
                                     {"start_time", 1'700'000'000}},
                                    {{"id", 41}, {"name", "old.exe"}, {"working_set_bytes", 1}}});
  ASSERT_TRUE(sim::update_state(sim::kSystemInfoState, [&](Json& state) {
                state = table;
                return Ok();
              }).ok());
  auto child = platform::ChildProcess::spawn("/bin/sleep", {"30"});
  ASSERT_TRUE(child.ok());
  const auto started = sim::live_process_start_time(child->id());
  ASSERT_TRUE(started);
  ASSERT_TRUE(sim::record_own_process(child->id(), *started).ok());

  const auto listed = [&] {
    std::vector<std::tuple<std::uint32_t, std::optional<std::string>, std::uint64_t> > rows;
    for (const auto& p : platform::system_info().list_processes()) {
      rows.emplace_back(p.id, p.image_path, p.start_time);
    }
    return rows;
  };
  const auto self = platform::current_process_id();
  const auto own_start = *sim::live_process_start_time(self);
  EXPECT_EQ(listed(),
            (std::vector<std::tuple<std::uint32_t, std::optional<std::string>, std::uint64_t> >{
                {40, "C:\\g.exe", 1'700'000'000},
                {41, std::nullopt, 0},
                {child->id(), std::nullopt, *started},
                {self, std::nullopt, own_start}}));
  ASSERT_TRUE(child->kill().ok());
  ASSERT_TRUE(child->wait().ok());
  EXPECT_EQ(listed().size(), 3u) << "an ended process goes";
}

// A page's process table and the shell's load figure read the same simulated processors; the
// share one reader measures over two refreshes is the state's, whatever the other reads between.
TEST_F(SystemInfoSeamTest, OnTheSimulatedPcAProcesssShareIsTheStatesWhileAnotherReaderReads) {
  namespace sim = platform::sim;
  Json table = sim::default_system_info_state();
  table["processes"] = Json::array(
      {{{"id", 40}, {"name", "game.exe"}, {"working_set_bytes", 1}, {"cpu_percent", 12.34}}});
  ASSERT_TRUE(sim::update_state(sim::kSystemInfoState, [&](Json& state) {
                state = table;
                return Ok();
              }).ok());
  std::atomic<bool> done = false;
  std::thread other([&] {
    while (!done) (void)platform::system_info().processor_times();
  });
  SystemCollector collector(platform::system_info());
  collector.refresh_processes(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  collector.refresh_processes(true);
  done = true;
  other.join();
  EXPECT_NEAR(collector.processes().at(40).cpu_pct, 12.34, 0.001);
}
#endif

}  // namespace
}  // namespace zintrel
