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
#ifndef _WIN32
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

TEST_F(SystemInfoSeamTest, APurgeIsAnsweredWithAFigurePairOrTheRefusalWithItsStatus) {
  EXPECT_NE(platform::enable_profile_single_process_privilege(),
            platform::PrivilegeOutcome::token_not_opened);
  const Result<PurgeResult> purged = run_standby_purge();
  if (!purged.ok()) {
    EXPECT_TRUE(purged.error().starts_with("Windows refused the memory purge (status 0x") ||
                purged.error() ==
                    "the required privilege could not be enabled (administrator rights needed)")
        << purged.error();
    EXPECT_TRUE(purged.error().find_first_of("abcdef") == std::string::npos) << purged.error();
  }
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
