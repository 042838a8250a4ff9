// The game-session watcher on the simulated PC, its cycles stepped on a clock of the test's: the
// preset applied through the built program as the elevated instance while a listed game runs,
// the trim at the start, the restore at the end, and the back-off after a failure.
#include "game_sessions/game_session_watcher.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <thread>

#include "common/data_files.h"
#include "drives/maintenance_fixture.h"
#include "platform/error_messages.h"
#include "platform/process.h"
#include "platform/sim/state/sim_power.h"
#include "platform/sim/state/sim_registry_hives.h"
#include "platform/sim/state/sim_system_info.h"
#include "rollback/rollback_store.h"
#include "special_tweaks/gaming_preset.h"
#include "support/test_support.h"

namespace zintrel {
namespace {

using namespace game_sessions;
namespace sim = platform::sim;

using testing::kGiB;
// This is the start time of the Foo process in the table; a process with start time 0 never starts
// a session.
constexpr std::uint64_t kFooStart = 1'700'000'000;
// These are the events sent when a session starts with nothing trimmed and when a session ends.
constexpr char kStarted[] = R"({"active":true,"name":"Foo","freed_bytes":0})";
constexpr char kEnded[] = R"({"active":false,"name":null,"freed_bytes":0})";

// A clock that moves only when the watcher waits or the test says so.
struct SteppedClock {
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  WatcherClock clock() {
    // The first function is the watcher's wait. It moves now forward by the pause instead of
    // sleeping, so a 3 s wait costs no real time; the second function reads now.
    return {[this](std::chrono::milliseconds pause) { now += pause; }, [this] { return now; }};
  }
};

class GameSessionWatcherTest : public testing::MaintenanceTest {
 protected:
  // Elevated work goes through the built program as an instance. Foo.exe and Bar.exe exist on
  // drive C:, only Foo is listed with the feature on, and no game process runs yet.
  void SetUp() override {
    MaintenanceTest::SetUp();
    app().states().manage(std::make_shared<ElevationAccess>(through_instance()));
    ASSERT_TRUE(platform::create_directories(sim_root() / "Games").ok());
    testing::write_text(sim_root() / "Games" / "Foo.exe", "MZ");
    testing::write_text(sim_root() / "Games" / "Bar.exe", "MZ");
    write_data_file(kGameSessionsFileName,
                    R"({"enabled":true,"games":[{"path":"C:\\Games\\Foo.exe","name":"Foo"}]})");
    set_processes({});
  }

  // The table: the default PC's processes and these game processes (id, start time, image).
  void set_processes(std::vector<std::tuple<std::uint32_t, std::uint64_t, std::string>> games) {
    // Adds each game to the default table as a process with a 2 GiB working set, and sets memory
    // to 16 GiB total with 4 GiB available.
    Json state = sim::default_system_info_state();
    for (auto& [id, start, image] : games) {
      state["processes"].push_back({{"id", id},
                                    {"name", "game.exe"},
                                    {"working_set_bytes", 2 * kGiB},
                                    {"image_path", image},
                                    {"start_time", start}});
    }
    state["memory"] = {{"total_bytes", 16 * kGiB}, {"available_bytes", 4 * kGiB}};
    set_state(sim::kSystemInfoState, state);
  }
  void start_foo(std::uint32_t id = 5000, std::uint64_t start = kFooStart) {
    // The image path differs in case from the listed C:\Games\Foo.exe, so it matches only after
    // both are normalised.
    set_processes({{id, start, R"(c:\games\FOO.exe)"}});
  }

  // One cycle after the 3 s wait; the events it sent.
  std::vector<std::string> cycle() {
    // Counts the events sent before the cycle, so that only the events of this cycle are returned.
    const std::size_t before = event_texts(kGameSessionChangedEvent).size();
    watcher_.wait_and_run_cycle();
    std::vector<std::string> sent = event_texts(kGameSessionChangedEvent);
    return {sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()};
  }

  std::optional<std::string> owner() {
    // Reads the preset's recorded owner token; a failed read fails the test and reads as no owner.
    auto recorded = turbo_gaming_owner(store_path());
    EXPECT_TRUE(recorded.ok());
    return recorded.ok() ? *recorded : std::nullopt;
  }

  // The values the preset changes: Game DVR, the foreground boost and the active plan.
  std::vector<std::optional<platform::RegistryData>> preset_targets() {
    const testing::Target targets[] = {
        {platform::RegistryHive::current_user, "System\\GameConfigStore", "GameDVR_Enabled"},
        {platform::RegistryHive::local_machine,
         "SYSTEM\\CurrentControlSet\\Control\\PriorityControl", "Win32PrioritySeparation"},
        {platform::RegistryHive::local_machine,
         "SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes", "ActivePowerScheme"},
    };
    std::vector<std::optional<platform::RegistryData>> values;
    for (const testing::Target& target : targets) values.push_back(raw(target));
    return values;
  }

  std::uint64_t own_start_time() {
    // The value 0 stands for a process whose start time cannot be read.
    return sim::live_process_start_time(platform::current_process_id()).value_or(0);
  }

  // clock_ and lines_ are declared before watcher_, so both exist when the watcher is built from
  // the clock's functions and from the lambda that appends each log line to lines_.
  SteppedClock clock_;
  std::vector<std::string> lines_;
  GameSessionWatcher watcher_{app(), clock_.clock(), platform::system_info(),
                              [this](std::string_view line) { lines_.emplace_back(line); }};
};

// The first cycle with Foo running applies the preset through one elevated run, recorded in the
// audit log as a restore point. It reports freed bytes of 2 GiB plus (180 + 420 + 260 + 90) MiB,
// that is 2,147,483,648 + 996,147,200 = 3,143,630,848. When the process leaves, the next cycle
// restores the three values exactly, clears the owner and sends kEnded, with nothing logged.
TEST_F(GameSessionWatcherTest, AListedGameRunsWithThePresetAndItsEndRestoresItExactly) {
  const auto before = preset_targets();
  EXPECT_EQ(cycle(), std::vector<std::string>{}) << "no game runs yet";
  start_foo();
  EXPECT_EQ(cycle(), std::vector<std::string>{
                         R"({"active":true,"name":"Foo","freed_bytes":)" +
                         std::to_string(2 * kGiB + (180 + 420 + 260 + 90) * 1024ull * 1024) + "}"});
  // The owner token is gs-, this process's id and its start time, then two positive integers, all
  // joined by dashes.
  const std::regex token("gs-" + std::to_string(platform::current_process_id()) + "-" +
                         std::to_string(own_start_time()) + "-[1-9][0-9]*-[1-9][0-9]*");
  ASSERT_TRUE(owner());
  EXPECT_TRUE(std::regex_match(*owner(), token)) << *owner();
  EXPECT_NE(own_start_time(), 0u);
  EXPECT_TRUE(std::holds_alternative<Active>(watcher_.state()));
  EXPECT_EQ(audit_log(), std::vector<std::string>{"restore-point system ok"});
  EXPECT_EQ(cycle(), std::vector<std::string>{}) << "the same game process keeps its session";

  set_processes({});
  EXPECT_EQ(cycle(), std::vector<std::string>{kEnded});
  EXPECT_EQ(owner(), std::nullopt);
  EXPECT_FALSE(is_tweak_applied(store_path(), "turbo_gaming"));
  EXPECT_EQ(preset_targets(), before);
  EXPECT_EQ(lines_, std::vector<std::string>{});
}

// A preset the user applied has no owner token. The session still starts but frees nothing and
// leaves the game's 2 GiB working set alone. The preset stays applied afterwards, and no elevated
// run takes place.
TEST_F(GameSessionWatcherTest, APresetTheUserAppliedIsNeitherTrimmedForNorRestored) {
  ASSERT_TRUE(apply_turbo_gaming(store_path(), std::nullopt).ok());
  const auto applied = preset_targets();
  start_foo();
  EXPECT_EQ(cycle(), std::vector<std::string>{kStarted});
  auto table = sim::read_state(sim_root(), sim::kSystemInfoState);
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(table->at("processes").back().at("working_set_bytes"), 2 * kGiB) << "not trimmed";
  set_processes({});
  EXPECT_EQ(cycle(), std::vector<std::string>{kEnded});
  EXPECT_TRUE(is_tweak_applied(store_path(), "turbo_gaming"));
  EXPECT_EQ(preset_targets(), applied);
  EXPECT_EQ(audit_log(), std::vector<std::string>{}) << "no elevated run";
}

TEST_F(GameSessionWatcherTest, ADeclinedPromptWaitsThirtySecondsThenTriesAgain) {
  // The declined prompt fails with Windows error 1223 and leaves the watcher in RestorePending,
  // with one log line. The next nine cycles take 27 s and do nothing. The tenth, 30 s after the
  // failure, finds nothing to restore and sends kEnded, and the cycle after that tries to start
  // again and logs the same failure.
  set_state(sim::kElevationState, {{"processes_start_elevated", false}, {"consent", "decline"}});
  start_foo();
  const std::string line =
      "game session: operation pending recovery: elevation was cancelled "
      "or failed: " +
      platform::windows_error(1223).text();
  EXPECT_EQ(cycle(), std::vector<std::string>{});
  EXPECT_EQ(lines_, std::vector<std::string>{line});
  EXPECT_TRUE(std::holds_alternative<RestorePending>(watcher_.state()));
  // Nine more cycles of 3 s fall within the back-off.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(cycle(), std::vector<std::string>{}) << i;
  EXPECT_EQ(lines_.size(), 1u);
  EXPECT_EQ(cycle(), std::vector<std::string>{kEnded}) << "30 s on: nothing to restore";
  EXPECT_EQ(cycle(), std::vector<std::string>{}) << "3 s later a new start is tried";
  EXPECT_EQ(lines_, (std::vector<std::string>{line, line}));
}

TEST_F(GameSessionWatcherTest, OfTwoProcessesOfOneGameTheLowerIdWinsAndTheOtherFollowsIt) {
  // The process with the lower id, 5000, is chosen although it started later, and the session
  // records its normalised path and start time. When that process leaves, the cycle only ends the
  // session. The following cycle starts a new session for 5100 under a different owner token.
  set_processes(
      {{5100, kFooStart + 5, R"(C:\Games\Foo.exe)"}, {5000, kFooStart + 9, R"(C:\Games\Foo.exe)"}});
  EXPECT_EQ(cycle().size(), 1u);
  ASSERT_TRUE(std::holds_alternative<Active>(watcher_.state()));
  EXPECT_EQ(std::get<Active>(watcher_.state()).game,
            (ActiveGame{"Foo", R"(c:\games\foo.exe)", kFooStart + 9, 5000}));
  const std::optional<std::string> first_owner = owner();

  set_processes({{5100, kFooStart + 5, R"(C:\Games\Foo.exe)"}});
  EXPECT_EQ(cycle(), std::vector<std::string>{kEnded}) << "no start in the cycle a session ends";
  EXPECT_EQ(owner(), std::nullopt);
  EXPECT_EQ(cycle().size(), 1u);
  EXPECT_EQ(std::get<Active>(watcher_.state()).game.pid, 5100u);
  EXPECT_NE(owner(), first_owner);
}

TEST_F(GameSessionWatcherTest, ASessionEndsWhenTheSwitchGoesOffOrTheGameLeavesTheList) {
  // A game process with start time 0 is never taken for a session.
  set_processes({{5000, 0, R"(C:\Games\Foo.exe)"}});
  EXPECT_EQ(cycle(), std::vector<std::string>{}) << "a start time of 0 never starts a session";

  const char* ends[] = {
      R"({"enabled":false,"games":[{"path":"C:\\Games\\Foo.exe","name":"Foo"}]})",
      R"({"enabled":true,"games":[{"path":"C:\\Games\\Bar.exe","name":"Bar"}]})",
  };
  // Each pass first rewrites the list with Foo enabled and starts a session. It then writes a list
  // that either turns the feature off or lists only Bar, and the next cycle ends the session and
  // clears the owner.
  for (const char* list : ends) {
    write_data_file(kGameSessionsFileName,
                    R"({"enabled":true,"games":[{"path":"C:\\Games\\Foo.exe","name":"Foo"}]})");
    start_foo();
    EXPECT_EQ(cycle().size(), 1u) << list;
    ASSERT_TRUE(owner()) << list;
    write_data_file(kGameSessionsFileName, list);
    EXPECT_EQ(cycle(), std::vector<std::string>{kEnded}) << list;
    EXPECT_EQ(owner(), std::nullopt) << list;
  }
}

TEST_F(GameSessionWatcherTest, APresetLeftByAnEndedRunIsRestoredEvenWithTheFeatureOff) {
  write_data_file(kGameSessionsFileName, R"({"enabled":false,"games":[]})");
  const auto before = preset_targets();
  // A run that no longer lives: its process id is not listed.
  const std::string left = "gs-77777-123-456-1";
  ASSERT_TRUE(apply_turbo_gaming(store_path(), left).ok());
  EXPECT_EQ(cycle(), std::vector<std::string>{kEnded});
  EXPECT_EQ(owner(), std::nullopt);
  EXPECT_EQ(preset_targets(), before);
}

TEST_F(GameSessionWatcherTest, APresetALiveRunOwnsKeepsThisOneFromDetectingGames) {
  // A token carrying this process's id and start time counts as a live owner. For three cycles the
  // watcher stays Idle, sends nothing and leaves the token in place, even though Foo is running.
  start_foo();
  // The owner is this very process, as another live instance would be.
  const std::string live = "gs-" + std::to_string(platform::current_process_id()) + "-" +
                           std::to_string(own_start_time()) + "-456-1";
  ASSERT_TRUE(apply_turbo_gaming(store_path(), live).ok());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cycle(), std::vector<std::string>{}) << i;
  EXPECT_EQ(owner(), live);
  EXPECT_TRUE(std::holds_alternative<Idle>(watcher_.state()));
}

TEST_F(GameSessionWatcherTest, AnUnreadableStoreIsReportedInEveryCycleAndNoGameIsDetected) {
  start_foo();
  // A rollback store that does not parse stops each cycle before detection, and each cycle logs
  // the failure once.
  write_data_file(kRollbackStoreFileName, "{");
  for (int i = 0; i < 2; ++i) EXPECT_EQ(cycle(), std::vector<std::string>{}) << i;
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_TRUE(lines_[0].starts_with("game session: cannot inspect recovery ownership: "))
      << lines_[0];
  EXPECT_TRUE(std::holds_alternative<Idle>(watcher_.state()));
}

// Each test runs in a process of its own on Linux, so the poisoned lock stays with this one.
TEST_F(GameSessionWatcherTest, APoisonedListLockSkipsEveryCycle) {
  // Once the list lock is poisoned, a cycle with Foo running sends no event, takes no ownership
  // and logs nothing.
  start_foo();
  std::thread([] {
    try {
      auto guard = game_sessions_lock().lock();
      throw std::runtime_error("fault");
    } catch (const std::runtime_error&) {
    }
  }).join();
  EXPECT_EQ(cycle(), std::vector<std::string>{});
  EXPECT_EQ(owner(), std::nullopt);
  EXPECT_EQ(lines_, std::vector<std::string>{});
}

TEST(SessionOwnerRunningTest, TheOwnerRunsWhileItsIdAndStartTimeAreListed) {
  // Each process here has no image path, then its start time (0 for none), then its id. A token
  // counts as running when its id is listed and either start time is 0 or the two start times are
  // equal. An id that is not listed means not running, and a text that does not parse as a token
  // is treated as running. With no processes at all, a well-formed token is not running.
  const std::vector<RunningProcess> processes = {{std::nullopt, 0, 10}, {std::nullopt, 500, 20}};
  const std::pair<const char*, bool> cases[] = {
      {"gs-10-999-1-1", true},  // the listed process has no start time
      {"gs-20-500-1-1", true}, {"gs-20-501-1-1", false}, {"gs-20-0-1-1", true},
      {"gs-30-0-1-1", false},  {"not a token", true},
  };
  for (const auto& [token, running] : cases) {
    EXPECT_EQ(session_owner_running(token, processes), running) << token;
  }
  EXPECT_FALSE(session_owner_running("gs-20-0-1-1", {}));
}

}  // namespace
}  // namespace zintrel
