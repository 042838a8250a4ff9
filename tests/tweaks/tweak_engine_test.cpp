// The engine: dispatch by id, the audit entry of every apply and rollback, the in-process or
// elevated decision, and the batch rules.
#include "tweaks/tweak_engine.h"

#include <gtest/gtest.h>

#include "catalog/power_tweak_table.h"
#include "catalog/tweak_catalog.h"
#include "platform/files.h"
#include "tweak_test_support.h"

namespace zintrel {
namespace {
namespace fs = std::filesystem;
using platform::RegistryData;
using testing::FakeApp;
using testing::FakeLauncher;
using testing::kHkcu;
using testing::kHklm;
using testing::reg_binary;
using testing::reg_dword;
using testing::split_ids;
using testing::Target;

using TweakEngineTest = testing::TweakTest;

using testing::kDarkMode;
using testing::kPrioritySeparation;

// The launcher's error text when the user declines elevation. It is also the text the engine is
// expected to pass on unchanged.
constexpr char kDeclined[] =
    "elevation was cancelled or failed: The operation was canceled by the user. (os error 1223)";

TEST(SplitTweakBatchTest, KeepsFirstOccurrencesInOrderAndSplitsByRights) {
  // Duplicates keep only their first position, and unknown ids go to no_admin, once. Here the nine
  // ids become three needing rights (priority_separation, pcie_link_power, games_task_priority)
  // and three without (dark_mode, no_such_tweak, reduce_input_lag), each in first-seen order.
  const TweakBatch batch = split_tweak_batch(
      {"dark_mode", "priority_separation", "dark_mode", "no_such_tweak", "pcie_link_power",
       "reduce_input_lag", "games_task_priority", "no_such_tweak", "priority_separation"});
  EXPECT_EQ(batch.needs_admin, (std::vector<std::string>{"priority_separation", "pcie_link_power",
                                                         "games_task_priority"}));
  EXPECT_EQ(batch.no_admin,
            (std::vector<std::string>{"dark_mode", "no_such_tweak", "reduce_input_lag"}));
}

TEST(TweakNeedsAdminTest, AnswersFromTheDispatchTable) {
  // Tweaks whose answer is given individually rather than derived from a table.
  const std::pair<const char*, bool> own_logic[] = {
      {"privacy_dns", true},
      {"turbo_boost", true},
      {"turbo_gaming", true},
      {"network_latency", true},
      {"reduce_input_lag", false},
      {"tcp_congestion_bbr", true},
      {"games_task_priority", true},
      {"disable_core_parking", true},
      {"classic_context_menu", false},
      {"reduce_keyboard_delay", false},
      {"power_plan_performance", false},
      {"disable_activity_history", true},
      {"disable_typing_personalization", false},
      {"disable_windows_search_service", true},
  };
  for (const auto& [id, needs_admin] : own_logic) {
    EXPECT_EQ(tweak_needs_admin(id), needs_admin) << id;
  }
  for (const PowerTweak& row : power_tweak_table()) {
    EXPECT_TRUE(tweak_needs_admin(row.id)) << row.id;
  }
  // In the registry table exactly the machine-wide rows need rights.
  for (const RegistryTweak& row : registry_tweak_catalog()) {
    EXPECT_EQ(tweak_needs_admin(row.id), row.hive == kHklm) << row.id;
  }
  // The lookup is exact: a different case, a trailing space or the empty string count as unknown,
  // and unknown ids need no rights.
  for (const char* id : {"no_such_tweak", "Dark_Mode", "PCIE_LINK_POWER", "turbo_gaming ", ""}) {
    EXPECT_FALSE(tweak_needs_admin(id)) << id;
  }
}

// The list the user sees and the engine that decides on elevation must agree on every tweak.
TEST(TweakNeedsAdminTest, AgreesWithTheCatalogue) {
  for (const TweakDescriptor& tweak : describe_tweak_catalog({})) {
    EXPECT_EQ(tweak_needs_admin(tweak.id), tweak.requires_admin) << tweak.id;
  }
}

TEST_F(TweakEngineTest, ADarkModeRoundTripFromANonElevatedProcess) {
  put(kDarkMode, reg_dword(1));
  FakeLauncher launcher;

  // elevation(false) marks this process as not elevated. Because dark_mode needs no rights, it
  // still runs here and never reaches the launcher.
  const auto applied = apply_tweak(app(), "dark_mode", launcher.elevation(false));
  ASSERT_TRUE(applied.ok()) << applied.error();
  EXPECT_EQ(raw(kDarkMode), reg_dword(0));
  EXPECT_EQ(snapshot("dark_mode"),
            SnapshotEntry(
                RegistrySnapshot{"HKCU", kDarkMode.path, kDarkMode.name, RegistryValue::dword(1)}));
  EXPECT_EQ(audit_log(), (std::vector<std::string>{"tweak-applied dark_mode ok"}));

  const auto rolled_back = rollback_tweak(app(), "dark_mode", launcher.elevation(false));
  ASSERT_TRUE(rolled_back.ok()) << rolled_back.error();
  EXPECT_EQ(raw(kDarkMode), reg_dword(1));
  // After the rollback the store still reads successfully but lists no applied tweak.
  EXPECT_EQ(*applied_tweak_ids(store_path()), std::set<std::string>{});
  // Every successful apply and rollback adds one "action id ok" line to the audit log, in call
  // order.
  EXPECT_EQ(audit_log(), (std::vector<std::string>{"tweak-applied dark_mode ok",
                                                   "tweak-reverted dark_mode ok"}));
  EXPECT_TRUE(launcher.launches.empty());
}

TEST_F(TweakEngineTest, AuditEntriesCarryTheErrorTextOfAFailure) {
  // With no value and no snapshot, the rollback fails because nothing was recorded.
  put(kDarkMode, std::nullopt);
  const auto not_applied = rollback_tweak_by_id("dark_mode", store_path());
  ASSERT_FALSE(not_applied.ok());
  EXPECT_EQ(not_applied.error(), "no saved snapshot: the tweak does not appear to be applied");

  put(kDarkMode, reg_binary());
  const auto refused = apply_tweak_by_id("dark_mode", store_path());
  ASSERT_FALSE(refused.ok());

  // Failures are audited as "action id failed: error" with the same text the caller received, in
  // the order they happened.
  EXPECT_EQ(audit_log(),
            (std::vector<std::string>{
                "tweak-reverted dark_mode failed: no saved snapshot: the tweak does not appear "
                "to be applied",
                "tweak-applied dark_mode failed: unsupported original registry type; the value "
                "was not changed"}));
}

TEST_F(TweakEngineTest, AnUnknownIdFailsInProcessAndIsAudited) {
  // Mis-cased, padded and empty ids are unknown too. They fail in-process without a launch, and
  // each attempt is audited.
  for (const char* id : {"no_such_tweak", "Dark_Mode", "dark_mode ", ""}) {
    SCOPED_TRACE(id);
    FakeLauncher launcher;
    const auto applied = apply_tweak(app(), id, launcher.elevation(false));
    ASSERT_FALSE(applied.ok());
    EXPECT_EQ(applied.error(), "unknown tweak: " + std::string(id));
    const auto rolled_back = rollback_tweak(app(), id, launcher.elevation(false));
    ASSERT_FALSE(rolled_back.ok());
    EXPECT_EQ(rolled_back.error(), "unknown tweak: " + std::string(id));
    EXPECT_TRUE(launcher.launches.empty());
    const std::vector<std::string> log = audit_log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2],
              "tweak-applied " + std::string(id) + " failed: unknown tweak: " + std::string(id));
    EXPECT_EQ(log.back(),
              "tweak-reverted " + std::string(id) + " failed: unknown tweak: " + std::string(id));
  }
  // No id reached a tweak, so no store file was created.
  EXPECT_FALSE(fs::exists(store_path()));
}

// Pairs a single-tweak command with the flag its elevated instance is launched with.
struct SingleCommand {
  const char* name;
  Status (*run)(const host::AppHandle&, std::string_view, const ElevationAccess&);
  const char* flag;
};
const SingleCommand kSingleCommands[] = {
    {"apply_tweak", apply_tweak, "--elevated-apply"},
    {"rollback_tweak", rollback_tweak, "--elevated-rollback"},
};

TEST_F(TweakEngineTest, ATweakNeedingRightsGoesToOneElevatedInstanceAndIsNotAuditedHere) {
  preserve("priority_separation");
  const std::optional<RegistryData> before = raw(kPrioritySeparation);
  for (const SingleCommand& command : kSingleCommands) {
    SCOPED_TRACE(command.name);
    FakeLauncher launcher;
    // The launcher reports the declined elevation, so the elevated instance never runs.
    launcher.answer = Fail(kDeclined);

    const auto outcome = command.run(app(), "priority_separation", launcher.elevation(false));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), kDeclined);
    // The launch carries the flag and the id as its only arguments, one launch per command.
    EXPECT_EQ(launcher.calls(),
              std::vector<std::string>{std::string(command.flag) + " priority_separation"});
  }
  // Auditing is left to the elevated instance, so this process logs nothing, creates no store and
  // changes no value.
  EXPECT_TRUE(audit_log().empty());
  EXPECT_FALSE(fs::exists(store_path()));
  EXPECT_EQ(raw(kPrioritySeparation), before);
}

TEST_F(TweakEngineTest, AnElevatedProcessChangesATweakNeedingRightsItself) {
  preserve("priority_separation");
  const std::optional<RegistryData> before = raw(kPrioritySeparation);
  FakeLauncher launcher;

  // An elevated process applies a tweak needing rights itself. Here that writes 38 and audits both
  // steps in this process.
  ASSERT_TRUE(apply_tweak(app(), "priority_separation", launcher.elevation(true)).ok());
  EXPECT_EQ(raw(kPrioritySeparation), reg_dword(38));
  ASSERT_TRUE(rollback_tweak(app(), "priority_separation", launcher.elevation(true)).ok());
  EXPECT_EQ(raw(kPrioritySeparation), before);

  EXPECT_TRUE(launcher.launches.empty());
  EXPECT_EQ(audit_log(), (std::vector<std::string>{"tweak-applied priority_separation ok",
                                                   "tweak-reverted priority_separation ok"}));
}

TEST_F(TweakEngineTest, WithoutADataFolderNothingIsTouched) {
  // An app whose data folder cannot be resolved.
  FakeApp no_folder(std::nullopt);
  preserve("dark_mode");
  const std::optional<RegistryData> before = raw(kDarkMode);
  constexpr char kNoFolder[] = "could not resolve the app data folder: unknown path";
  FakeLauncher launcher;

  const auto single = apply_tweak(no_folder, "dark_mode", launcher.elevation(false));
  ASSERT_FALSE(single.ok());
  EXPECT_EQ(single.error(), kNoFolder);
  // The batch commands fail with the same folder error before splitting the ids, so no launch, no
  // audit and no registry change happen.
  for (const auto batch : {apply_tweaks, rollback_tweaks}) {
    const auto reply =
        batch(no_folder, {"dark_mode", "priority_separation"}, launcher.elevation(false));
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), kNoFolder);
  }
  EXPECT_TRUE(launcher.launches.empty());
  EXPECT_EQ(raw(kDarkMode), before);
  EXPECT_TRUE(audit_log().empty());
}

// The batch commands, each with the tweak function its elevated instance runs per id.
struct BatchCommand {
  const char* name;
  Result<std::vector<std::string>> (*run)(const host::AppHandle&, const std::vector<std::string>&,
                                          const ElevationAccess&);
  TweakOutcome (*per_id)(std::string_view, const fs::path&);
  const char* flag;
  const char* action;
};
const BatchCommand kBatchCommands[] = {
    {"apply_tweaks", apply_tweaks, apply_tweak_by_id, "--elevated-apply-many", "tweak-applied"},
    {"rollback_tweaks", rollback_tweaks, rollback_tweak_by_id, "--elevated-rollback-many",
     "tweak-reverted"},
};

class TweakBatchTest : public testing::TweakTest {
 protected:
  // For a rollback batch the tweaks have to be applied first; the log then starts afresh.
  void prepare(const BatchCommand& command, const std::vector<std::string>& ids) {
    for (const std::string& id : ids) preserve(id);
    // An apply batch needs no prior state. A rollback batch needs each tweak applied first.
    if (command.per_id != rollback_tweak_by_id) return;
    for (const std::string& id : ids) {
      ASSERT_TRUE(apply_tweak_by_id(id, store_path()).ok()) << id;
    }
    // Cleared so the test sees only the batch's own audit lines.
    ASSERT_TRUE(delete_audit_log(data_dir()).ok());
  }

  // A launcher that does in this process what the elevated instance does with the payload,
  // failing as it would with exit code 1 when one of its tweaks failed.
  FakeLauncher elevated_instance(const BatchCommand& command) {
    FakeLauncher launcher;
    // Runs every id of the comma-joined payload against the same store, continuing past failures.
    // Any failing id turns the whole result into the single exit-code text, as a real elevated
    // instance reports it. command is captured by reference, so it must outlive the launcher,
    // which holds for the entries of kBatchCommands.
    launcher.work = [this, &command](const ElevatedAction& action) -> Status {
      Status outcome = Ok();
      for (const std::string& id : split_ids(action.payload)) {
        if (!command.per_id(id, store_path()).ok()) {
          outcome = Fail("the elevated action exited with code 1");
        }
      }
      return outcome;
    };
    return launcher;
  }
};

TEST_F(TweakBatchTest, EachIdOnceTheOnesNeedingNoRightsFirstAndOneLaunchForTheRest) {
  for (const BatchCommand& command : kBatchCommands) {
    SCOPED_TRACE(command.name);
    prepare(command, {"priority_separation", "dark_mode", "disable_cortana", "disable_game_dvr"});
    FakeLauncher launcher = elevated_instance(command);
    const std::string act = command.action;

    // After duplicates are dropped, five ids remain. dark_mode, no_such_tweak and disable_game_dvr
    // run here in that order. priority_separation and disable_cortana need rights and go to one
    // launch.
    const auto reply =
        command.run(app(),
                    {"priority_separation", "dark_mode", "disable_cortana", "dark_mode",
                     "no_such_tweak", "disable_game_dvr", "priority_separation"},
                    launcher.elevation(false));
    ASSERT_TRUE(reply.ok()) << reply.error();
    // The reply lists only failures, as "id: error". The successful ids do not appear.
    EXPECT_EQ(*reply, (std::vector<std::string>{"no_such_tweak: unknown tweak: no_such_tweak"}));
    EXPECT_EQ(launcher.calls(), std::vector<std::string>{std::string(command.flag) +
                                                         " priority_separation,disable_cortana"});
    // The elevated instance's entries come last: it ran after every tweak handled here.
    EXPECT_EQ(audit_log(), (std::vector<std::string>{
                               act + " dark_mode ok",
                               act + " no_such_tweak failed: unknown tweak: no_such_tweak",
                               act + " disable_game_dvr ok", act + " priority_separation ok",
                               act + " disable_cortana ok"}));
    // Cleared so the second command's iteration starts with an empty log.
    ASSERT_TRUE(delete_audit_log(data_dir()).ok());
    if (command.per_id == apply_tweak_by_id) {
      EXPECT_EQ(*applied_tweak_ids(store_path()),
                (std::set<std::string>{"priority_separation", "dark_mode", "disable_cortana",
                                       "disable_game_dvr"}));
    } else {
      EXPECT_EQ(*applied_tweak_ids(store_path()), std::set<std::string>{});
    }
  }
}

TEST_F(TweakBatchTest, AFailedElevatedInstanceGivesTheLaunchersTextOnceAfterTheOwnFailures) {
  const BatchCommand& apply = kBatchCommands[0];
  prepare(apply, {"priority_separation", "disable_cortana", "dark_mode"});
  // Put after prepare, so only the elevated instance's disable_cortana apply meets the binary
  // value and fails.
  put(testing::targets_of("disable_cortana")[0], reg_binary());
  FakeLauncher launcher = elevated_instance(apply);

  const auto reply =
      apply_tweaks(app(), {"priority_separation", "disable_cortana", "no_such_tweak", "dark_mode"},
                   launcher.elevation(false));
  ASSERT_TRUE(reply.ok()) << reply.error();
  // The in-process failure comes first, then the launcher's text once, for the whole elevated
  // instance rather than per id.
  EXPECT_EQ(*reply, (std::vector<std::string>{"no_such_tweak: unknown tweak: no_such_tweak",
                                              "the elevated action exited with code 1"}));
  EXPECT_EQ(launcher.launches.size(), 1u);
  // The other tweaks of the failed instance stay applied.
  EXPECT_EQ(*applied_tweak_ids(store_path()),
            (std::set<std::string>{"priority_separation", "dark_mode"}));
}

TEST_F(TweakBatchTest, AnElevatedProcessHandlesEveryIdItself) {
  for (const BatchCommand& command : kBatchCommands) {
    SCOPED_TRACE(command.name);
    prepare(command, {"priority_separation", "dark_mode"});
    FakeLauncher launcher;
    const std::string act = command.action;

    // Elevated, the process runs both ids itself without launching anything and audits them here.
    const auto reply =
        command.run(app(), {"priority_separation", "dark_mode"}, launcher.elevation(true));
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_TRUE(reply->empty());
    EXPECT_TRUE(launcher.launches.empty());
    // dark_mode is logged before priority_separation although it was listed second: the ids
    // needing no rights run first even in an elevated process.
    EXPECT_EQ(audit_log(),
              (std::vector<std::string>{act + " dark_mode ok", act + " priority_separation ok"}));
    ASSERT_TRUE(delete_audit_log(data_dir()).ok());
  }
}

TEST_F(TweakBatchTest, AnEmptyListDoesNothing) {
  for (const BatchCommand& command : kBatchCommands) {
    FakeLauncher launcher;
    // An empty list succeeds with an empty reply, launches nothing, writes no audit line and
    // creates no store.
    const auto reply = command.run(app(), {}, launcher.elevation(false));
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_TRUE(reply->empty()) << command.name;
    EXPECT_TRUE(launcher.launches.empty()) << command.name;
  }
  EXPECT_TRUE(audit_log().empty());
  EXPECT_FALSE(fs::exists(store_path()));
}

}  // namespace
}  // namespace zintrel
