// The gaming preset on the simulated PC: applied by the user and by a game session, who owns it,
// whose end restores it, and the tweaks it never shares a target with.
#include "special_tweaks/gaming_preset.h"

#include <gtest/gtest.h>

#include "power_test_support.h"
#include "tweaks/tweak_engine.h"

namespace zintrel {
namespace {
using testing::active_plan;
using testing::kBalanced;
using testing::kHighPerformance;
using testing::power_values;
using testing::PowerValues;
using testing::reg_dword;
using testing::Target;

using GamingPresetTest = testing::PowerTest;

using testing::kGameDvr;
using testing::kPrioritySeparation;

using testing::kToken;
// A well-formed owner token other than kToken, used wherever a different session must be refused.
constexpr char kOtherToken[] = "gs-4242-1700000000-1700000000123456789-2";
using testing::kNoSuchPlan;

// Builds the snapshot the preset is expected to record: the HKCU Game DVR value, the HKLM priority
// separation value and the plan, in that order. An empty number stands for a value that was
// absent, so its restore leaves the value absent again.
SnapshotEntry preset(std::optional<std::uint32_t> game_dvr, std::optional<std::uint32_t> separation,
                     const std::string& plan) {
  const auto value = [](std::optional<std::uint32_t> number) {
    return number ? std::optional<RegistryValue>(RegistryValue::dword(*number)) : std::nullopt;
  };
  return SnapshotEntry::Composite{
      {RegistrySnapshot{"HKCU", kGameDvr.path, kGameDvr.name, value(game_dvr)},
       RegistrySnapshot{"HKLM", kPrioritySeparation.path, kPrioritySeparation.name,
                        value(separation)},
       SnapshotEntry::PowerScheme{plan}}};
}

// Reads the recorded owner. A store error fails the current test and comes back as no owner, so
// the checks after it still run.
std::optional<std::string> owner(const std::filesystem::path& store) {
  auto recorded = turbo_gaming_owner(store);
  EXPECT_TRUE(recorded.ok()) << recorded.error();
  return recorded.ok() ? *recorded : std::nullopt;
}

// What the preset touches, as one value to compare.
struct SystemState {
  std::optional<platform::RegistryData> game_dvr;
  std::optional<platform::RegistryData> separation;
  PowerValues power;
  friend bool operator==(const SystemState&, const SystemState&) = default;
};

class PresetTest : public GamingPresetTest {
 protected:
  static SystemState system_state() {
    return {raw(kGameDvr), raw(kPrioritySeparation), power_values()};
  }
  void expect_preset_on() {
    EXPECT_EQ(raw(kGameDvr), reg_dword(0));
    EXPECT_EQ(raw(kPrioritySeparation), reg_dword(38));
    EXPECT_EQ(active_plan(), kHighPerformance);
  }
  // Off is the state these tests start from: both values absent, Balanced active, and no snapshot
  // left in the store.
  void expect_preset_off() {
    EXPECT_EQ(raw(kGameDvr), std::nullopt);
    EXPECT_EQ(raw(kPrioritySeparation), std::nullopt);
    EXPECT_EQ(active_plan(), kBalanced);
    EXPECT_FALSE(has_snapshot("turbo_gaming"));
  }
};

TEST_F(PresetTest, TheUserAppliesAndRollsBackThePresetThroughTheEngine) {
  ASSERT_TRUE(apply_tweak_by_id("turbo_gaming", store_path()).ok());
  expect_preset_on();
  // Both values were absent and Balanced was active before the apply, so the snapshot records no
  // values and Balanced. An apply through the engine records no owner.
  EXPECT_EQ(snapshot("turbo_gaming"), preset(std::nullopt, std::nullopt, kBalanced));
  EXPECT_EQ(owner(store_path()), std::nullopt);

  ASSERT_TRUE(rollback_tweak_by_id("turbo_gaming", store_path()).ok());
  expect_preset_off();
  EXPECT_EQ(audit_log(), (std::vector<std::string>{"tweak-applied turbo_gaming ok",
                                                   "tweak-reverted turbo_gaming ok"}));
}

TEST_F(PresetTest, ValuesThatExistedAreRecordedAndWrittenBack) {
  put(kGameDvr, reg_dword(1));
  put(kPrioritySeparation, reg_dword(2));
  auto applied = apply_turbo_gaming(store_path(), std::nullopt);
  ASSERT_TRUE(applied.ok()) << applied.error();
  EXPECT_TRUE(*applied);
  // Existing DWORDs 1 and 2 are recorded as they were, and the rollback writes them back instead
  // of leaving them absent.
  EXPECT_EQ(snapshot("turbo_gaming"), preset(1, 2, kBalanced));
  ASSERT_TRUE(rollback_turbo_gaming(store_path()).ok());
  EXPECT_EQ(raw(kGameDvr), reg_dword(1));
  EXPECT_EQ(raw(kPrioritySeparation), reg_dword(2));
}

TEST_F(PresetTest, ASessionOwnsItsPresetAndOnlyItsTokenEndsIt) {
  const SystemState off = system_state();
  auto applied = apply_turbo_gaming(store_path(), std::string(kToken));
  ASSERT_TRUE(applied.ok()) << applied.error();
  EXPECT_TRUE(*applied);
  expect_preset_on();
  EXPECT_EQ(owner(store_path()), kToken);
  EXPECT_TRUE(is_turbo_gaming_owner(store_path(), kToken).value());
  EXPECT_FALSE(is_turbo_gaming_owner(store_path(), kOtherToken).value());
  // Ownership needs the exact token: kToken with a digit appended is not the owner.
  EXPECT_FALSE(is_turbo_gaming_owner(store_path(), std::string(kToken) + "0").value());

  // Another token, or one that differs only in its last digit: nothing happens.
  const std::string store = store_bytes();
  const SystemState on = system_state();
  for (const char* other : {kOtherToken, "gs-4242-1700000000-1700000000123456789-3"}) {
    // A foreign token is not an error. The call succeeds and answers false, and the store bytes
    // and the system stay untouched.
    auto ended = rollback_turbo_gaming_session(store_path(), other);
    ASSERT_TRUE(ended.ok()) << ended.error();
    EXPECT_FALSE(*ended);
  }
  EXPECT_EQ(store_bytes(), store);
  EXPECT_EQ(system_state(), on);

  auto ended = rollback_turbo_gaming_session(store_path(), kToken);
  ASSERT_TRUE(ended.ok()) << ended.error();
  EXPECT_TRUE(*ended);
  expect_preset_off();
  EXPECT_EQ(system_state(), off);
  EXPECT_EQ(owner(store_path()), std::nullopt);
  // Once ended, the snapshot is gone, so a second end with the same token answers false.
  EXPECT_FALSE(rollback_turbo_gaming_session(store_path(), kToken).value());
  // Session applies and ends write no audit entries, unlike the engine's apply and rollback in the
  // first test.
  EXPECT_TRUE(audit_log().empty()) << "the preset itself records nothing";
}

TEST_F(PresetTest, ASessionApplyOverAnAppliedPresetDoesNothing) {
  ASSERT_TRUE(apply_turbo_gaming(store_path(), std::nullopt).ok());
  const std::string store = store_bytes();
  const SystemState on = system_state();
  // Applied by the user: the session neither applies nor owns it.
  EXPECT_FALSE(apply_turbo_gaming(store_path(), std::string(kToken)).value());
  EXPECT_FALSE(rollback_turbo_gaming_session(store_path(), kToken).value());
  EXPECT_EQ(store_bytes(), store);
  EXPECT_EQ(system_state(), on);

  // Owned by a session: another session's apply, and its own again, do nothing either.
  ASSERT_TRUE(rollback_turbo_gaming(store_path()).ok());
  ASSERT_TRUE(apply_turbo_gaming(store_path(), std::string(kToken)).value());
  const std::string owned = store_bytes();
  // Once a session owns the preset, a second apply answers false whoever asks, and the store bytes
  // stay as they were.
  EXPECT_FALSE(apply_turbo_gaming(store_path(), std::string(kOtherToken)).value());
  EXPECT_FALSE(apply_turbo_gaming(store_path(), std::string(kToken)).value());
  EXPECT_EQ(store_bytes(), owned);
}

TEST_F(PresetTest, AUserApplyTakesASessionsPresetOver) {
  ASSERT_TRUE(apply_turbo_gaming(store_path(), std::string(kToken)).value());
  const std::optional<SnapshotEntry> first = snapshot("turbo_gaming");

  // The engine's apply over a session's preset clears the owner but keeps the snapshot taken
  // before the session. A rollback therefore still restores what preceded the session's apply.
  ASSERT_TRUE(apply_tweak_by_id("turbo_gaming", store_path()).ok());
  EXPECT_EQ(owner(store_path()), std::nullopt);
  EXPECT_EQ(snapshot("turbo_gaming"), first) << "the first snapshot remains";

  const std::string store = store_bytes();
  const SystemState on = system_state();
  // With no owner left, the old session's end answers false and the preset stays on.
  EXPECT_FALSE(rollback_turbo_gaming_session(store_path(), kToken).value());
  EXPECT_EQ(store_bytes(), store);
  EXPECT_EQ(system_state(), on);
  expect_preset_on();
}

TEST_F(PresetTest, ItIsNeverAppliedTogetherWithATweakOfTheSameTargets) {
  const SystemState off = system_state();
  for (const char* other : {"disable_game_dvr", "priority_separation", "power_plan_performance"}) {
    SCOPED_TRACE(other);
    ASSERT_TRUE(apply_tweak_by_id(other, store_path()).ok());
    const std::string store = store_bytes();
    const SystemState with_other = system_state();
    // The refusal names the tweak already applied. The same text comes back whether the user or a
    // session asks, and neither request writes the store or the system.
    const std::string refusal = "this change overlaps " + std::string(other) +
                                "; restore that change first so each original remains recoverable";

    const auto by_user = apply_tweak_by_id("turbo_gaming", store_path());
    ASSERT_FALSE(by_user.ok());
    EXPECT_EQ(by_user.error(), refusal);
    const auto by_session = apply_turbo_gaming(store_path(), std::string(kToken));
    ASSERT_FALSE(by_session.ok());
    EXPECT_EQ(by_session.error(), refusal);
    EXPECT_EQ(store_bytes(), store);
    EXPECT_EQ(system_state(), with_other);

    ASSERT_TRUE(rollback_tweak_by_id(other, store_path()).ok());
  }
  EXPECT_EQ(system_state(), off);

  ASSERT_TRUE(apply_tweak_by_id("turbo_gaming", store_path()).ok());
  const std::string store = store_bytes();
  const SystemState on = system_state();
  // The other way round: with the preset applied, each single tweak on one of its targets is
  // refused with a text naming turbo_gaming.
  for (const char* other : {"disable_game_dvr", "priority_separation", "power_plan_performance"}) {
    const auto refused = apply_tweak_by_id(other, store_path());
    ASSERT_FALSE(refused.ok()) << other;
    EXPECT_EQ(refused.error(),
              "this change overlaps turbo_gaming; restore that change first so each original "
              "remains recoverable");
  }
  EXPECT_EQ(store_bytes(), store);
  EXPECT_EQ(system_state(), on);
}

TEST_F(PresetTest, AMalformedTokenIsRefusedAndNothingIsRecordedOrChanged) {
  const SystemState off = system_state();
  // The token is checked before anything else, so nothing is written and no snapshot or owner is
  // recorded.
  const auto refused = apply_turbo_gaming(store_path(), std::string("gs-0-1-2-3"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "invalid game-session owner token");
  EXPECT_EQ(system_state(), off);
  EXPECT_FALSE(has_snapshot("turbo_gaming"));
}

TEST_F(PresetTest, WithoutHighPerformanceTheRecordStaysAndTheRestorePutsEverythingBack) {
  testing::delete_plan(kHighPerformance);
  const SystemState off = system_state();
  const auto applied = apply_turbo_gaming(store_path(), std::string(kToken));
  ASSERT_FALSE(applied.ok());
  EXPECT_EQ(applied.error(), kNoSuchPlan);
  EXPECT_EQ(raw(kGameDvr), reg_dword(0)) << "written before the plan";
  EXPECT_EQ(raw(kPrioritySeparation), reg_dword(38));
  // The failure comes after the snapshot and the owner were recorded. The registry writes can
  // therefore still be undone, and the owner's own end restores them.
  EXPECT_EQ(owner(store_path()), kToken);

  // The session's end succeeds here because the recorded plan, Balanced, still exists; only High
  // performance was deleted.
  EXPECT_TRUE(rollback_turbo_gaming_session(store_path(), kToken).value());
  EXPECT_EQ(system_state(), off);
  EXPECT_EQ(owner(store_path()), std::nullopt);
}

TEST_F(PresetTest, ADeletedRecordedPlanFailsItsEntryAndTheOthersAreStillRestored) {
  ASSERT_TRUE(apply_turbo_gaming(store_path(), std::string(kToken)).value());
  testing::delete_plan(kBalanced);
  // Each attempt restores both registry values but fails on the missing Balanced plan, keeping the
  // snapshot and the owner. A retry gives the same answer, so a repeated end does not lose the
  // record.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto ended = rollback_turbo_gaming_session(store_path(), kToken);
    ASSERT_FALSE(ended.ok());
    EXPECT_EQ(ended.error(), kNoSuchPlan);
    EXPECT_EQ(raw(kGameDvr), std::nullopt);
    EXPECT_EQ(raw(kPrioritySeparation), std::nullopt);
    EXPECT_TRUE(has_snapshot("turbo_gaming"));
    EXPECT_EQ(owner(store_path()), kToken);
  }
}

TEST_F(PresetTest, TheOwnerQueriesGiveTheStoresOpeningError) {
  ASSERT_TRUE(platform::create_directories(data_dir()).ok());
  // A lone brace makes the store unreadable, so the owner queries must fail rather than answer
  // that there is no owner.
  testing::write_text(store_path(), "{");
  const auto recorded = turbo_gaming_owner(store_path());
  ASSERT_FALSE(recorded.ok());
  EXPECT_TRUE(recorded.error().starts_with("rollback store is damaged; no changes were made: "))
      << recorded.error();
  // is_turbo_gaming_owner passes the same store error through unchanged.
  EXPECT_EQ(is_turbo_gaming_owner(store_path(), kToken).error(), recorded.error());
}

}  // namespace
}  // namespace zintrel
