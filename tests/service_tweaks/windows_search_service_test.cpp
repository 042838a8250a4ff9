/*
 * Tests disabling the Windows Search service (WSearch) through sc on the simulated PC. Apply
 * queries the configuration with qc and refuses a service that is not settled. Otherwise it
 * records the START_TYPE line and whether the service ran, stops it, sets its start type to
 * disabled and queries again. Rollback replays a plan built from that snapshot and ends with
 * another qc. FakeClock hands the code a ServiceWaitClock whose time moves only when it sleeps, so
 * 10 s timeouts take no real time and their sleeps can be counted. new_sc_calls keeps a cursor so
 * that each check sees only the sc calls made since the previous check.
 */
#include "special_tweaks/windows_search_service.h"

#include <gtest/gtest.h>

#include "platform/service_status.h"
#include "rollback/rollback_store.h"
#include "service_tweaks/sim_services_support.h"
#include "tweaks/tweak_test_support.h"

namespace zintrel::testing {
namespace {

using platform::kServiceRunning;
using platform::kServiceStopped;

constexpr char kSearchServiceId[] = "disable_windows_search_service";
// Returned when the service is found paused or in a pending state, before anything is recorded.
constexpr char kPausedText[] =
    "Windows Search is paused or changing state; wait for it to settle before applying this tweak";
constexpr char kTimeoutText[] =
    "Windows Search did not reach the requested state; the rollback snapshot was retained";

// A clock that only moves when the wait sleeps, so that waiting 10 s takes no time.
struct FakeClock {
  // Starts at the clock's epoch, and only sleep advances it.
  std::chrono::steady_clock::time_point now{};
  // Each pause the wait asked for, in order.
  std::vector<std::chrono::milliseconds> sleeps;
  // Both lambdas capture this, so the FakeClock must outlive every use of the clock it returns;
  // the fixture member does.
  ServiceWaitClock clock() {
    return {.now = [this] { return now; },
            .sleep =
                [this](std::chrono::milliseconds pause) {
                  sleeps.push_back(pause);
                  now += pause;
                }};
  }
};

class SearchServiceTest : public TweakTest {
 protected:
  // The WSearch entry of the services state file, read fresh on each call.
  static Json service() { return sim_state("services")["WSearch"]; }
  static void set_service(const std::string& start_type, unsigned state) {
    change_sim_state("services", [&](Json& services) {
      services["WSearch"]["start_type"] = start_type;
      services["WSearch"]["state"] = state;
    });
  }
  static void set_service_field(const char* field, const Json& value) {
    change_sim_state("services", [&](Json& services) { services["WSearch"][field] = value; });
  }
  // The sc calls since the last time this was asked.
  std::vector<std::string> new_sc_calls() {
    std::vector<std::string> calls = tool_calls("sc");
    // seen_ counts the calls already returned, which relies on the recorded calls only ever
    // growing.
    std::vector<std::string> fresh(calls.begin() + static_cast<std::ptrdiff_t>(seen_), calls.end());
    seen_ = calls.size();
    return fresh;
  }
  // Writes a snapshot straight into the store, bypassing apply, for tests that need a hand-made
  // entry.
  void save(const SnapshotEntry& entry) {
    auto locked = open_rollback_store(store_path());
    ASSERT_TRUE(locked.ok()) << locked.error();
    auto saved = save_snapshot(*locked, kSearchServiceId, entry);
    ASSERT_TRUE(saved.ok()) << saved.error();
  }

  FakeClock fake;

 private:
  std::size_t seen_ = 0;
};

// The six rows of the restore plan, and the delayed start Windows installs the service with.
struct RoundTrip {
  const char* start_type;
  unsigned state;
  // The qc output line that apply stores; rollback maps it back to a start type.
  const char* recorded_line;
  // The sc calls rollback makes for this row, not counting the final qc.
  std::vector<std::string> rollback_calls;
};

class SearchServiceRoundTrip : public SearchServiceTest,
                               public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(SearchServiceRoundTrip, RecordsDisablesAndRestoresStartTypeAndState) {
  const RoundTrip& row = GetParam();
  set_service(row.start_type, row.state);

  // Every row ends up disabled and stopped with the same four sc calls; only the snapshot differs.
  ASSERT_TRUE(apply_disable_windows_search_service(store_path(), fake.clock()).ok());
  EXPECT_EQ(snapshot(kSearchServiceId),
            SnapshotEntry(SnapshotEntry::Service{"WSearch", row.recorded_line,
                                                 row.state == kServiceRunning}));
  EXPECT_EQ(service()["start_type"], "disabled");
  EXPECT_EQ(service()["state"], kServiceStopped);
  // A stopped service makes sc stop fail with 1062, which counts as done.
  EXPECT_EQ(new_sc_calls(),
            (std::vector<std::string>{"qc WSearch", "stop WSearch",
                                      "config WSearch start= disabled", "qc WSearch"}));

  ASSERT_TRUE(
      rollback_disable_windows_search_service(store_path(), kSearchServiceId, fake.clock()).ok());
  EXPECT_EQ(service()["start_type"], row.start_type);
  EXPECT_EQ(service()["state"], row.state);
  EXPECT_EQ(snapshot(kSearchServiceId), std::nullopt);
  std::vector<std::string> expected = row.rollback_calls;
  // Every rollback ends with a qc after its plan.
  expected.push_back("qc WSearch");
  EXPECT_EQ(new_sc_calls(), expected);
}

// For example, "disabled" plus running must become "demand", then start, then "disabled" again,
// because sc refuses to start a disabled service.
INSTANTIATE_TEST_SUITE_P(
    Plan, SearchServiceRoundTrip,
    ::testing::Values(
        RoundTrip{"delayed-auto",
                  kServiceRunning,
                  "START_TYPE         : 2   AUTO_START  (DELAYED)",
                  {"config WSearch start= delayed-auto", "start WSearch"}},
        RoundTrip{"auto",
                  kServiceStopped,
                  "START_TYPE         : 2   AUTO_START",
                  {"config WSearch start= auto", "stop WSearch"}},
        RoundTrip{"auto",
                  kServiceRunning,
                  "START_TYPE         : 2   AUTO_START",
                  {"config WSearch start= auto", "start WSearch"}},
        // A disabled service cannot be started: it runs on demand start, then is disabled again.
        RoundTrip{
            "disabled",
            kServiceRunning,
            "START_TYPE         : 4   DISABLED",
            {"config WSearch start= demand", "start WSearch", "config WSearch start= disabled"}},
        RoundTrip{"disabled",
                  kServiceStopped,
                  "START_TYPE         : 4   DISABLED",
                  {"config WSearch start= disabled", "stop WSearch"}},
        RoundTrip{"demand",
                  kServiceStopped,
                  "START_TYPE         : 3   DEMAND_START",
                  {"config WSearch start= demand", "stop WSearch"}},
        RoundTrip{"demand",
                  kServiceRunning,
                  "START_TYPE         : 3   DEMAND_START",
                  {"config WSearch start= demand", "start WSearch"}}));

TEST_F(SearchServiceTest, DefaultPcRunsWithTheEngineAndRollsBack) {
  ASSERT_TRUE(apply_tweak_by_id(kSearchServiceId, store_path()).ok());
  EXPECT_EQ(service()["start_type"], "disabled");
  ASSERT_TRUE(rollback_tweak_by_id(kSearchServiceId, store_path()).ok());
  EXPECT_EQ(service()["start_type"], "delayed-auto");
  EXPECT_EQ(service()["state"], kServiceRunning);
}

TEST_F(SearchServiceTest, UnsettledServiceIsRefusedBeforeAnythingIsRecorded) {
  // Each of these state codes is refused after a single qc, with no snapshot saved and the service
  // left as it was.
  for (const unsigned state : {2u, 3u, 5u, 6u, 7u}) {
    SCOPED_TRACE(state);
    set_service("delayed-auto", state);
    // Moves the cursor past earlier calls so that only this round's calls are checked.
    new_sc_calls();
    auto applied = apply_disable_windows_search_service(store_path(), fake.clock());
    ASSERT_FALSE(applied.ok());
    EXPECT_EQ(applied.error(), kPausedText);
    EXPECT_EQ(snapshot(kSearchServiceId), std::nullopt);
    EXPECT_EQ(new_sc_calls(), std::vector<std::string>{"qc WSearch"});
    EXPECT_EQ(service()["start_type"], "delayed-auto");
    EXPECT_EQ(service()["state"], state);
  }
}

TEST_F(SearchServiceTest, ServiceThatNeverStopsKeepsTheSnapshotAndItsStartType) {
  // The service stays stop pending. Polling every 125 ms up to 10 s gives 10000 / 125 = 80 sleeps
  // before apply gives up.
  set_service_field("ignores_stop", true);
  auto applied = apply_disable_windows_search_service(store_path(), fake.clock());
  ASSERT_FALSE(applied.ok());
  EXPECT_EQ(applied.error(), kTimeoutText);
  // Asked every 125 ms until 10 s had passed.
  EXPECT_EQ(fake.sleeps,
            std::vector<std::chrono::milliseconds>(80, std::chrono::milliseconds(125)));
  EXPECT_EQ(service()["start_type"], "delayed-auto");
  EXPECT_EQ(service()["state"], platform::kServiceStopPending);
  ASSERT_TRUE(snapshot(kSearchServiceId).has_value());
  // The snapshot survives the timeout and still records that the service ran.
  EXPECT_EQ(snapshot(kSearchServiceId)->as<SnapshotEntry::Service>()->was_running, true);

  // Once it has stopped after all, the rollback brings back what was recorded.
  set_service_field("ignores_stop", false);
  // Once the service has stopped, rollback restores delayed-auto and starts it, because
  // was_running is true.
  set_service("delayed-auto", kServiceStopped);
  ASSERT_TRUE(
      rollback_disable_windows_search_service(store_path(), kSearchServiceId, fake.clock()).ok());
  EXPECT_EQ(service()["state"], kServiceRunning);
  EXPECT_EQ(snapshot(kSearchServiceId), std::nullopt);
}

TEST_F(SearchServiceTest, SecondApplyKeepsTheFirstSnapshot) {
  ASSERT_TRUE(apply_disable_windows_search_service(store_path(), fake.clock()).ok());
  // The second apply finds the snapshot and keeps it, so was_running stays true even though the
  // service is now stopped.
  ASSERT_TRUE(apply_disable_windows_search_service(store_path(), fake.clock()).ok());
  ASSERT_TRUE(snapshot(kSearchServiceId).has_value());
  EXPECT_EQ(snapshot(kSearchServiceId)->as<SnapshotEntry::Service>()->was_running, true);
  ASSERT_TRUE(
      rollback_disable_windows_search_service(store_path(), kSearchServiceId, fake.clock()).ok());
  EXPECT_EQ(service()["start_type"], "delayed-auto");
  EXPECT_EQ(service()["state"], kServiceRunning);
}

TEST_F(SearchServiceTest, RollbackStartingARunningServiceSucceeds) {
  ASSERT_TRUE(apply_disable_windows_search_service(store_path(), fake.clock()).ok());
  // Rollback's start meets a service that is already running, which still counts as done, and the
  // start type is set back to what was recorded.
  set_service("demand", kServiceRunning);  // somebody started it meanwhile
  new_sc_calls();
  ASSERT_TRUE(
      rollback_disable_windows_search_service(store_path(), kSearchServiceId, fake.clock()).ok());
  EXPECT_EQ(service()["start_type"], "delayed-auto");
  EXPECT_EQ(service()["state"], kServiceRunning);
  EXPECT_EQ(snapshot(kSearchServiceId), std::nullopt);
}

// Snapshots of earlier versions do not say whether the service ran.
TEST_F(SearchServiceTest, SnapshotWithoutRunningStateRestoresDisabledStoppedAndOthersRunning) {
  struct Case {
    const char* recorded_line;
    const char* start_type;
    unsigned state;
  };
  for (const Case& c :
       {Case{"START_TYPE         : 4   DISABLED", "disabled", kServiceStopped},
        Case{"START_TYPE         : 3   DEMAND_START", "demand", kServiceRunning},
        Case{"START_TYPE         : 2   AUTO_START  (DELAYED)", "delayed-auto", kServiceRunning}}) {
    SCOPED_TRACE(c.recorded_line);
    set_service("disabled", kServiceStopped);
    // With no running state recorded, a disabled start type is restored stopped and every other
    // start type is restored running.
    save(SnapshotEntry::Service{"WSearch", c.recorded_line, std::nullopt});
    ASSERT_TRUE(
        rollback_disable_windows_search_service(store_path(), kSearchServiceId, fake.clock()).ok());
    EXPECT_EQ(service()["start_type"], c.start_type);
    EXPECT_EQ(service()["state"], c.state);
  }
}

TEST_F(SearchServiceTest, FailedRestoreStepKeepsTheSnapshot) {
  ASSERT_TRUE(apply_disable_windows_search_service(store_path(), fake.clock()).ok());
  set_service_field("ignores_stop", true);
  // The replaced snapshot says disabled and not running, so the plan stops the service, which
  // ignores the stop, and the wait times out.
  set_service("auto", kServiceRunning);
  const SnapshotEntry recorded =
      SnapshotEntry::Service{"WSearch", "START_TYPE         : 4   DISABLED", false};
  // Replace the snapshot with one whose plan stops the service.
  {
    auto locked = open_rollback_store(store_path());
    ASSERT_TRUE(locked.ok()) << locked.error();
    Store next = locked->store();
    next.snapshots.insert_or_assign(kSearchServiceId, recorded);
    ASSERT_TRUE(commit_rollback_store(*locked, next).ok());
  }
  auto rolled_back =
      rollback_disable_windows_search_service(store_path(), kSearchServiceId, fake.clock());
  ASSERT_FALSE(rolled_back.ok());
  EXPECT_EQ(rolled_back.error(), kTimeoutText);
  // The failed rollback leaves the snapshot exactly as it was written.
  EXPECT_EQ(snapshot(kSearchServiceId), recorded);
}

TEST_F(SearchServiceTest, MissingServiceFailsWithTheStepThatMetIt) {
  change_sim_state("services", [](Json& services) { services.erase("WSearch"); });
  auto state = query_search_service_state();
  ASSERT_FALSE(state.ok());
  EXPECT_EQ(state.error(),
            "could not inspect Windows Search: The specified service does not exist as an "
            "installed service. (os error 1060)");
  // The wait gives the query's error at once instead of waiting it out.
  auto waited = wait_for_search_service_state(kServiceStopped, fake.clock());
  ASSERT_FALSE(waited.ok());
  EXPECT_EQ(waited.error(), state.error());
  // No sleeps: the wait returns the query's error at once.
  EXPECT_TRUE(fake.sleeps.empty());

  auto applied = apply_disable_windows_search_service(store_path(), fake.clock());
  ASSERT_FALSE(applied.ok());
  // The message is the prefix, sc's standard output, a blank and then standard error. Here
  // standard error is empty, which leaves the trailing blank.
  EXPECT_EQ(applied.error(),
            "service command failed: [SC] OpenService FAILED 1060:\r\n\r\nThe specified service "
            "does not exist as an installed service.\r\n\r\n ");
  EXPECT_EQ(snapshot(kSearchServiceId), std::nullopt);
}

TEST_F(SearchServiceTest, ServiceControlAcceptsOnlyTheExitCodesOfItsVerb) {
  set_service("delayed-auto", kServiceStopped);
  // A stop refused with 1062 is accepted for stop, and sc's output is returned as the result.
  auto stopped = run_service_control({"stop", "WSearch"});  // 1062
  ASSERT_TRUE(stopped.ok()) << stopped.error();
  EXPECT_EQ(*stopped,
            "[SC] ControlService FAILED 1062:\r\n\r\nThe service has not been "
            "started.\r\n\r\n");
  ASSERT_TRUE(run_service_control({"start", "WSearch"}).ok());
  EXPECT_TRUE(run_service_control({"start", "WSearch"}).ok());  // 1056

  set_service("disabled", kServiceStopped);
  // 1058 is not accepted for start, so the call fails with sc's output.
  auto refused = run_service_control({"start", "WSearch"});  // 1058
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(),
            "service command failed: [SC] StartService FAILED 1058:\r\n\r\nThe service cannot be "
            "started, either because it is disabled or because it has no enabled devices "
            "associated with it.\r\n\r\n ");
  // Both outputs, standard output first.
  auto unknown = run_service_control({"pause", "WSearch"});
  ASSERT_FALSE(unknown.ok());
  // Standard output is empty, so the prefix is followed by the blank and then standard error,
  // which gives the two spaces.
  EXPECT_EQ(unknown.error(), "service command failed:  sc: unsupported command line\n");
}

TEST_F(SearchServiceTest, WaitWithTheSystemClockEndsAtOnceWhenTheStateIsThere) {
  set_service("delayed-auto", kServiceStopped);
  // Uses the system clock; the state is already there, so the wait ends before any sleep.
  EXPECT_TRUE(wait_for_search_service_state(kServiceStopped).ok());
}

TEST(StartTypeName, NamesEachStartTypeLine) {
  struct Case {
    const char* line;
    const char* name;
  };
  for (const Case& c : {Case{"START_TYPE         : 2   AUTO_START  (DELAYED)", "delayed-auto"},
                        Case{"START_TYPE         : 2   AUTO_START", "auto"},
                        Case{"START_TYPE         : 3   DEMAND_START", "demand"},
                        Case{"START_TYPE         : 4   DISABLED", "disabled"},
                        // DELAYED alone does not make an automatic start.
                        Case{"DELAYED DISABLED", "disabled"}, Case{"", "demand"}}) {
    EXPECT_EQ(start_type_name(c.line), c.name) << c.line;
  }
}

}  // namespace
}  // namespace zintrel::testing
