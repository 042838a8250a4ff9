// The registry-table tweaks and the registry-group tweaks against the registry of this build:
// the simulated PC's on Linux, Wine's on Windows.
#include "tweaks/registry_tweak.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "special_tweaks/registry_group_tweaks.h"
#include "tweak_test_support.h"
#include "tweaks/tweak_engine.h"

namespace zintrel {
namespace {
namespace fs = std::filesystem;
using platform::RegistryData;
using testing::kHkcu;
using testing::kHklm;
using testing::reg_binary;
using testing::reg_dword;
using testing::reg_sz;
using testing::Target;
using testing::ValueFaultRegistry;

using RegistryTweakTest = testing::TweakTest;
using RegistryGroupTweakTest = testing::TweakTest;

using testing::kDarkMode;

// Both helpers dereference the lookup result directly, so each id passed in must exist in its
// table. The tests then get the same catalogue row or group that the apply and rollback functions
// take.
const RegistryTweak& row(std::string_view id) { return *find_registry_tweak(id); }
const RegistryGroupTweak& group(std::string_view id) { return *find_registry_group_tweak(id); }

// Builds the snapshot entry the store is expected to hold for one target. kHklm is spelled "HKLM"
// and any other hive "HKCU". The original is nullopt when no value existed before the apply.
SnapshotEntry recorded(const Target& target, std::optional<RegistryValue> original) {
  return RegistrySnapshot{target.hive == kHklm ? "HKLM" : "HKCU", target.path, target.name,
                          std::move(original)};
}

// Whatever the registry holds (Wine's own settings under Windows), a round trip leaves it so.
TEST_F(RegistryTweakTest, ApplyAndRollbackLeaveTheRegistryAsFound) {
  preserve("dark_mode");
  // Read after preserve, so the last comparison checks the exact earlier state, an absent value
  // included.
  const std::optional<RegistryData> before = raw(kDarkMode);

  ASSERT_TRUE(apply_tweak_by_id("dark_mode", store_path()).ok());
  // The dark_mode apply writes a DWORD of 0 at its target.
  EXPECT_EQ(raw(kDarkMode), reg_dword(0));
  ASSERT_TRUE(rollback_tweak_by_id("dark_mode", store_path()).ok());

  EXPECT_EQ(raw(kDarkMode), before);
  // A successful rollback removes the tweak's snapshot, so nothing is left recorded once the value
  // is back.
  EXPECT_EQ(snapshot("dark_mode"), std::nullopt);
}

TEST_F(RegistryTweakTest, RecordsThePriorValueAndPutsExactlyThatBack) {
  struct Case {
    const char* what;
    std::optional<RegistryData> prior;
    std::optional<RegistryValue> original;
  };
  // Each case sets its prior state and then runs a full apply and rollback. The rollback clears
  // the snapshot, so every iteration starts with none. The third case shows that a REG_SZ "1"
  // where a number belongs is recorded as a string and put back as text, not converted.
  const Case cases[] = {
      {"no value: recorded as null, deleted again", std::nullopt, std::nullopt},
      {"a number", reg_dword(1), RegistryValue::dword(1)},
      {"a text where a number belongs", reg_sz(u"1"), RegistryValue::str("1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put(kDarkMode, c.prior);

    const auto applied = apply_registry_tweak(row("dark_mode"), store_path());
    ASSERT_TRUE(applied.ok()) << applied.error();
    EXPECT_EQ(snapshot("dark_mode"), recorded(kDarkMode, c.original));
    EXPECT_EQ(raw(kDarkMode), reg_dword(0));

    const auto rolled_back = rollback_registry_tweak(row("dark_mode"), store_path());
    ASSERT_TRUE(rolled_back.ok()) << rolled_back.error();
    EXPECT_EQ(raw(kDarkMode), c.prior);
    EXPECT_EQ(snapshot("dark_mode"), std::nullopt);
    // When the prior value was absent, the rollback deletes the value, but the key that holds it
    // stays.
    EXPECT_TRUE(key_exists(kDarkMode.hive, kDarkMode.path));
  }
}

TEST_F(RegistryTweakTest, ApplyingTwiceKeepsTheFirstSnapshot) {
  put(kDarkMode, reg_dword(1));
  ASSERT_TRUE(apply_registry_tweak(row("dark_mode"), store_path()).ok());
  // The raw store contents after the first apply, used to show that a second apply writes nothing
  // new.
  const std::string store_after_first = store_bytes();

  put(kDarkMode, reg_dword(7));  // changed behind the program's back
  ASSERT_TRUE(apply_registry_tweak(row("dark_mode"), store_path()).ok());
  // The second apply leaves the store byte for byte as it was, so the recorded original stays 1
  // rather than 7. The value is still forced to 0.
  EXPECT_EQ(store_bytes(), store_after_first);
  EXPECT_EQ(raw(kDarkMode), reg_dword(0));

  ASSERT_TRUE(rollback_registry_tweak(row("dark_mode"), store_path()).ok());
  // The rollback restores the first recorded value, so the change made between the two applies is
  // lost.
  EXPECT_EQ(raw(kDarkMode), reg_dword(1));
}

TEST_F(RegistryTweakTest, AWriteThatDoesNotStickKeepsTheSnapshot) {
  put(kDarkMode, reg_dword(1));
  // This registry fails only for the AppsUseLightTheme value: a write reports success but does not
  // change what a later read returns.
  ValueFaultRegistry faulty("AppsUseLightTheme", ValueFaultRegistry::Fault::write_does_not_stick);

  const auto applied = apply_registry_tweak(faulty, row("dark_mode"), store_path());
  ASSERT_FALSE(applied.ok());
  EXPECT_EQ(applied.error(),
            "registry verification failed for AppsUseLightTheme; the rollback snapshot was "
            "retained");
  // The verification failure comes after the snapshot was stored, so the original 1 stays recorded
  // and the tweak counts as applied.
  EXPECT_EQ(snapshot("dark_mode"), recorded(kDarkMode, RegistryValue::dword(1)));
  EXPECT_TRUE(is_tweak_applied(store_path(), "dark_mode"));

  // The rollback uses the real registry, so it restores the retained original and clears the
  // applied state.
  ASSERT_TRUE(rollback_registry_tweak(row("dark_mode"), store_path()).ok());
  EXPECT_EQ(raw(kDarkMode), reg_dword(1));
  EXPECT_FALSE(is_tweak_applied(store_path(), "dark_mode"));
}

// A REG_BINARY at the target stops the apply before any write or record. For reduce_input_lag the
// binary sits on MouseThreshold1, the group's second value, so the check also covers values after
// the first. The before list is taken after the binary is put, and the store file is never
// created.
TEST_F(RegistryTweakTest, AValueOfAnotherTypeStopsTheApplyBeforeAnythingIsRecorded) {
  struct Case {
    const char* id;
    Target target;
  };
  const Case cases[] = {
      {"dark_mode", kDarkMode},
      {"reduce_input_lag", {kHkcu, "Control Panel\\Mouse", "MouseThreshold1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    preserve(c.id);
    std::vector<std::optional<RegistryData>> before;
    put(c.target, reg_binary());
    for (const Target& target : testing::targets_of(c.id)) before.push_back(raw(target));

    const auto applied = apply_tweak_by_id(c.id, store_path());
    ASSERT_FALSE(applied.ok());
    EXPECT_EQ(applied.error(), "unsupported original registry type; the value was not changed");
    EXPECT_FALSE(fs::exists(store_path()));
    std::vector<std::optional<RegistryData>> after;
    for (const Target& target : testing::targets_of(c.id)) after.push_back(raw(target));
    EXPECT_EQ(after, before);
  }
}

// One expected group: the hive and key shared by all its values, and each value name with the data
// the apply must leave. The order must match the group's own, because the snapshot entries and the
// targets are compared by position.
struct GroupCase {
  const char* id;
  platform::RegistryHive hive;
  const char* path;
  std::vector<std::pair<const char*, RegistryData>> written;  // in the row's order
};

// The rows as Windows is to hold them after the apply, written out independently of the table.
std::vector<GroupCase> group_cases() {
  return {
      {"games_task_priority",
       kHklm,
       "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\Games",
       {{"GPU Priority", reg_dword(8)},
        {"Priority", reg_dword(6)},
        {"Scheduling Category", reg_sz(u"High")},
        {"SFIO Priority", reg_sz(u"High")}}},
      {"disable_activity_history",
       kHklm,
       "SOFTWARE\\Policies\\Microsoft\\Windows\\System",
       {{"EnableActivityFeed", reg_dword(0)},
        {"PublishUserActivities", reg_dword(0)},
        {"UploadUserActivities", reg_dword(0)}}},
      {"disable_typing_personalization",
       kHkcu,
       "SOFTWARE\\Microsoft\\InputPersonalization",
       {{"RestrictImplicitTextCollection", reg_dword(1)},
        {"RestrictImplicitInkCollection", reg_dword(1)}}},
      {"reduce_input_lag",
       kHkcu,
       "Control Panel\\Mouse",
       {{"MouseSpeed", reg_sz(u"0")},
        {"MouseThreshold1", reg_sz(u"0")},
        {"MouseThreshold2", reg_sz(u"0")}}},
      {"reduce_keyboard_delay",
       kHkcu,
       "Control Panel\\Keyboard",
       {{"KeyboardDelay", reg_sz(u"0")}, {"KeyboardSpeed", reg_sz(u"31")}}},
  };
}

TEST_F(RegistryGroupTweakTest, ApplyWritesTheWholeGroupAndRollbackRestoresEveryValue) {
  // For each group the first value starts as DWORD 3, the second as REG_SZ "10", and the rest
  // absent. This exercises a recorded number, a recorded text and a recorded null within one
  // composite snapshot.
  for (const GroupCase& c : group_cases()) {
    SCOPED_TRACE(c.id);
    // A number before the first value, a text before the second, nothing before the rest.
    std::vector<Target> targets;
    std::vector<std::optional<RegistryData>> prior;
    SnapshotEntry::Composite expected;
    for (std::size_t i = 0; i < c.written.size(); ++i) {
      targets.push_back({c.hive, c.path, c.written[i].first});
      prior.push_back(i == 0   ? std::optional(reg_dword(3))
                      : i == 1 ? std::optional(reg_sz(u"10"))
                               : std::nullopt);
      put(targets.back(), prior.back());
      // The expected composite is built in the same order as the targets, one entry per value,
      // with nullopt for the values that did not exist.
      expected.entries.push_back(
          recorded(targets.back(), i == 0   ? std::optional(RegistryValue::dword(3))
                                   : i == 1 ? std::optional(RegistryValue::str("10"))
                                            : std::nullopt));
    }

    const auto applied = apply_tweak_by_id(c.id, store_path());
    ASSERT_TRUE(applied.ok()) << applied.error();
    EXPECT_EQ(snapshot(c.id), SnapshotEntry(expected));
    for (std::size_t i = 0; i < targets.size(); ++i) {
      EXPECT_EQ(raw(targets[i]), c.written[i].second) << targets[i].name;
    }

    const auto rolled_back = rollback_tweak_by_id(c.id, store_path());
    ASSERT_TRUE(rolled_back.ok()) << rolled_back.error();
    for (std::size_t i = 0; i < targets.size(); ++i) {
      // The values that were absent must be absent again after the rollback, and the two that
      // existed must hold their old data.
      EXPECT_EQ(raw(targets[i]), prior[i]) << targets[i].name;
    }
    EXPECT_EQ(snapshot(c.id), std::nullopt);
    // Deleting the values that did not exist before leaves their key in place.
    EXPECT_TRUE(key_exists(c.hive, c.path));
  }
}

TEST_F(RegistryGroupTweakTest, AFailedWriteLeavesTheEarlierValuesChangedAndAllRecorded) {
  const std::vector<Target> mouse = testing::targets_of("reduce_input_lag");
  const std::vector<RegistryData> prior = {reg_sz(u"1"), reg_sz(u"6"), reg_sz(u"10")};
  // All three mouse values start as text, so the group's type check passes and the apply gets as
  // far as writing.
  for (std::size_t i = 0; i < mouse.size(); ++i) put(mouse[i], prior[i]);
  ValueFaultRegistry faulty("MouseThreshold2", ValueFaultRegistry::Fault::write_fails);

  const auto applied = apply_registry_group_tweak(faulty, group("reduce_input_lag"), store_path());
  ASSERT_FALSE(applied.ok());
  // The failed write of the third value ends the apply with the OS error text. The first two
  // values already hold "0", and the third keeps its prior "10".
  EXPECT_EQ(applied.error(), "could not write MouseThreshold2: Access is denied. (os error 5)");
  EXPECT_EQ(raw(mouse[0]), reg_sz(u"0"));
  EXPECT_EQ(raw(mouse[1]), reg_sz(u"0"));
  EXPECT_EQ(raw(mouse[2]), prior[2]);
  // All three originals are in the snapshot even though writing stopped at the third, so a
  // rollback can restore the two that did change.
  EXPECT_EQ(snapshot("reduce_input_lag"), SnapshotEntry(SnapshotEntry::Composite{{
                                              recorded(mouse[0], RegistryValue::str("1")),
                                              recorded(mouse[1], RegistryValue::str("6")),
                                              recorded(mouse[2], RegistryValue::str("10")),
                                          }}));

  ASSERT_TRUE(rollback_reduce_input_lag(store_path()).ok());
  for (std::size_t i = 0; i < mouse.size(); ++i) EXPECT_EQ(raw(mouse[i]), prior[i]);
}

TEST_F(RegistryGroupTweakTest, AFailedRestoreKeepsTheSnapshotSoTheRollbackCanBeRepeated) {
  const std::vector<Target> keyboard = testing::targets_of("reduce_keyboard_delay");
  put(keyboard[0], reg_sz(u"1"));
  put(keyboard[1], reg_sz(u"20"));
  // The apply writes "0" and "31" and records the prior "1" and "20".
  ASSERT_TRUE(apply_reduce_keyboard_delay(store_path()).ok());

  ValueFaultRegistry faulty("KeyboardSpeed", ValueFaultRegistry::Fault::write_fails);
  const auto failed =
      rollback_registry_group_tweak(faulty, group("reduce_keyboard_delay"), store_path());
  // The rollback restores KeyboardDelay before it fails on KeyboardSpeed. KeyboardDelay is back to
  // "1", KeyboardSpeed still holds "31", and the snapshot and applied state remain.
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "could not write KeyboardSpeed: Access is denied. (os error 5)");
  EXPECT_EQ(raw(keyboard[0]), reg_sz(u"1"));
  EXPECT_EQ(raw(keyboard[1]), reg_sz(u"31"));
  EXPECT_TRUE(is_tweak_applied(store_path(), "reduce_keyboard_delay"));

  // A repeated rollback against the working registry finishes the job: both values hold their
  // originals and the tweak is no longer applied.
  ASSERT_TRUE(rollback_reduce_keyboard_delay(store_path()).ok());
  EXPECT_EQ(raw(keyboard[0]), reg_sz(u"1"));
  EXPECT_EQ(raw(keyboard[1]), reg_sz(u"20"));
  EXPECT_FALSE(is_tweak_applied(store_path(), "reduce_keyboard_delay"));
}

// A registry-table row and a group that share one value never hold snapshots together.
TEST_F(RegistryGroupTweakTest, ATweakSharingAValueWithAnAppliedOneIsRefusedUntouched) {
  // Each pair is tried in both orders, so a registry row applied first blocks a group and a group
  // applied first blocks a row.
  const std::pair<const char*, const char*> pairs[] = {
      {"games_gpu_priority", "games_task_priority"},
      {"games_task_priority", "games_gpu_priority"},
      {"disable_mouse_acceleration", "reduce_input_lag"},
      {"reduce_input_lag", "disable_mouse_acceleration"},
  };
  for (const auto& [first, second] : pairs) {
    SCOPED_TRACE(std::string(first) + " then " + second);
    preserve(first);
    preserve(second);
    ASSERT_TRUE(apply_tweak_by_id(first, store_path()).ok());
    std::vector<std::optional<RegistryData>> before;
    for (const Target& target : testing::targets_of(second)) before.push_back(raw(target));

    // The refusal names the tweak already applied, writes none of the second tweak's values, and
    // records no snapshot for it.
    const auto refused = apply_tweak_by_id(second, store_path());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "this change overlaps " + std::string(first) +
                                   "; restore that change first so each original remains "
                                   "recoverable");
    std::vector<std::optional<RegistryData>> after;
    for (const Target& target : testing::targets_of(second)) after.push_back(raw(target));
    EXPECT_EQ(after, before);
    EXPECT_EQ(snapshot(second), std::nullopt);

    // Rolling back the first tweak at the end of each iteration leaves neither tweak applied
    // before the next pair starts.
    ASSERT_TRUE(rollback_tweak_by_id(first, store_path()).ok());
  }
}

}  // namespace
}  // namespace zintrel
