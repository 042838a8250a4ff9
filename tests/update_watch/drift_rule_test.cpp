// The parts of the drift check that need no Windows: the patch level's reading rule, the
// stored level's file form, the drift rule over the registry table and the reply record.
#include <gtest/gtest.h>

#include "catalog/power_tweak_table.h"
#include "catalog/special_tweak_table.h"
#include "support/test_support.h"
#include "tweaks/tweak_test_support.h"
#include "update_watch/drift_check.h"
#include "update_watch/drift_rule.h"
#include "update_watch/map_registry.h"
#include "update_watch/patch_level.h"
#include "update_watch/watch_state.h"

namespace zintrel {
namespace {
using platform::RegistryData;
using testing::kHklm;
using testing::reg_dword;
using testing::reg_sz;

// Key under the local machine hive where read_patch_level looks for CurrentBuild and UBR; each
// case below puts only the values it names under it.
constexpr char kVersionKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// The build must be text, plain or expandable, trimmed of surrounding whitespace and an unsigned
// decimal that fits 32 bits. The revision must be a four-byte DWORD in either byte order. Any
// other shape, or a missing value, yields nullopt rather than a partial level.
TEST(PatchLevelTest, ReadsBuildAndRevisionByItsOwnRule) {
  struct Case {
    const char* name;
    std::optional<RegistryData> build;
    std::optional<RegistryData> ubr;
    std::optional<PatchLevel> expected;
  };
  // Same UTF-16 bytes as a plain string with only the type changed, so this case shows that the
  // expandable type is accepted as text.
  const RegistryData expand_sz{platform::kRegExpandSz, reg_sz(u"19045").bytes};
  // For example, "4294967296" is one past the largest 32-bit number and so gives nullopt, while
  // "4294967295" still reads.
  const Case cases[] = {
      {"plain", reg_sz(u"22631"), reg_dword(4037), PatchLevel{22631, 4037}},
      {"build trimmed", reg_sz(u" 22631\t"), reg_dword(0), PatchLevel{22631, 0}},
      {"expandable text", expand_sz, reg_dword(3803), PatchLevel{19045, 3803}},
      {"big-endian revision", reg_sz(u"22631"),
       RegistryData{platform::kRegDwordBigEndian, {0x00, 0x00, 0x0F, 0xC5}},
       PatchLevel{22631, 4037}},
      {"largest numbers", reg_sz(u"4294967295"), reg_dword(0xFFFFFFFF),
       PatchLevel{0xFFFFFFFF, 0xFFFFFFFF}},
      {"build past 32 bits", reg_sz(u"4294967296"), reg_dword(1), std::nullopt},
      {"build with a sign", reg_sz(u"-1"), reg_dword(1), std::nullopt},
      {"build not a number", reg_sz(u"22631a"), reg_dword(1), std::nullopt},
      {"build empty", reg_sz(u" "), reg_dword(1), std::nullopt},
      {"build as a number", reg_dword(22631), reg_dword(1), std::nullopt},
      {"revision as text", reg_sz(u"22631"), reg_sz(u"4037"), std::nullopt},
      {"revision of 8 bytes", reg_sz(u"22631"),
       RegistryData{platform::kRegQword, {1, 0, 0, 0, 0, 0, 0, 0}}, std::nullopt},
      {"revision of 3 bytes", reg_sz(u"22631"), RegistryData{platform::kRegDword, {1, 0, 0}},
       std::nullopt},
      {"no revision", reg_sz(u"22631"), std::nullopt, std::nullopt},
      {"no build", std::nullopt, reg_dword(1), std::nullopt},
  };
  // A fresh registry for each case, so that no value from an earlier case can leak into a later
  // one.
  for (const Case& c : cases) {
    testing::MapRegistry registry;
    // The key exists even in the "no build" and "no revision" cases, so they test a missing value;
    // the check after the loop covers a missing key.
    registry.put_key(kHklm, kVersionKey);
    if (c.build) registry.put(kHklm, kVersionKey, "CurrentBuild", *c.build);
    if (c.ubr) registry.put(kHklm, kVersionKey, "UBR", *c.ubr);
    EXPECT_EQ(read_patch_level(registry), c.expected) << c.name;
  }
  // An empty MapRegistry lacks the version key itself.
  testing::MapRegistry no_key;
  EXPECT_EQ(read_patch_level(no_key), std::nullopt);
}

// A zero revision is still written out as "0".
TEST(PatchLevelTest, TextIsBuildDotRevisionWithoutLeadingZeros) {
  EXPECT_EQ(patch_level_text({22631, 4037}), "22631.4037");
  EXPECT_EQ(patch_level_text({19045, 0}), "19045.0");
}

// Accepted: an object whose last_seen holds exactly build and ubr as non-negative 32-bit integers,
// in either key order, with other keys or surrounding whitespace allowed. Rejected: floats such as
// 1.0, strings, duplicate keys, trailing text, arrays and empty input.
TEST(WatchStateTest, OnlyItsOwnRecordGivesAStoredLevel) {
  struct Case {
    const char* text;
    std::optional<PatchLevel> expected;
  };
  const Case cases[] = {
      {R"({"last_seen":{"build":22631,"ubr":4037}})", PatchLevel{22631, 4037}},
      {R"( {"other":[1],"last_seen":{"ubr":2,"build":1}} )", PatchLevel{1, 2}},
      {R"({"last_seen":null})", std::nullopt},
      {R"({})", std::nullopt},
      {R"({"last_seen":{"build":22631}})", std::nullopt},
      {R"({"last_seen":{"build":4294967296,"ubr":1}})", std::nullopt},
      {R"({"last_seen":{"build":-1,"ubr":1}})", std::nullopt},
      {R"({"last_seen":{"build":1.0,"ubr":1}})", std::nullopt},
      {R"({"last_seen":{"build":"1","ubr":1}})", std::nullopt},
      {R"({"last_seen":{"build":1,"ubr":1,"ubr":2}})", std::nullopt},
      {R"({"last_seen":{"build":1,"ubr":1}} x)", std::nullopt},
      {R"([{"build":1,"ubr":1}])", std::nullopt},
      {"", std::nullopt},
  };
  // The case's own text is streamed on failure, so the failing input is shown.
  for (const Case& c : cases) EXPECT_EQ(parse_watch_state(c.text), c.expected) << c.text;
}

// The data folder is two levels below a fresh temporary folder, so saving must create both missing
// folders.
TEST(WatchStateTest, SavesCompactlyIntoAFolderItCreates) {
  testing::TempDir dir;
  const auto data_dir = dir / "Roaming" / "com.oskel.zintrel-app";
  // Loading before any save gives nullopt, not an error.
  EXPECT_EQ(load_watch_state(data_dir), std::nullopt) << "no file yet";
  ASSERT_TRUE(save_watch_state(data_dir, {22631, 4037}).ok());
  // Compact layout, with build written before ubr.
  EXPECT_EQ(testing::read_text(data_dir / "update-watch.json"),
            R"({"last_seen":{"build":22631,"ubr":4037}})");
  ASSERT_TRUE(save_watch_state(data_dir, {22631, 4169}).ok());
  // The second save replaces the first record, so loading returns the new revision.
  EXPECT_EQ(load_watch_state(data_dir), (PatchLevel{22631, 4169})) << "rewritten whole";

  // An empty file named "file" is used as the data folder, so the folder cannot be created and the
  // save must fail.
  testing::write_text(dir / "file", "");
  EXPECT_FALSE(save_watch_state(dir / "file", {1, 2}).ok()) << "a file where the folder goes";
}

// Rows of the table by kind, so that the test follows the table rather than restating it.
std::vector<const RegistryTweak*> rows_where(bool text) {
  // Text rows when `text` is true, DWORD rows otherwise, decided by whether as_str is non-null;
  // catalogue order is kept.
  std::vector<const RegistryTweak*> rows;
  for (const RegistryTweak& row : registry_tweak_catalog()) {
    if ((row.value.as_str() != nullptr) == text) rows.push_back(&row);
  }
  return rows;
}

// The bytes a tweak write would leave for this catalogue value: a DWORD, or otherwise REG_SZ of
// the value converted to UTF-16.
RegistryData raw(const RegistryValue& value) {
  if (const auto* dword = value.as_dword()) return reg_dword(dword->value);
  return reg_sz(*utf8_to_utf16(value.as_str()->value));
}

// Changes only ASCII a to z, so a lettered value differs from its upper-case form by case alone
// and other bytes stay as they are.
std::string ascii_upper(std::string text) {
  for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

// Each case pairs one row with what the registry holds. An exact value matches. A deleted value,
// the same number stored as text, the number plus one, an upper-cased text value and a key that
// was never created all count as differs. Binary data under a text row is unreadable.
TEST(DriftRuleTest, OnlyAppliedRowsWhoseValueIsNoLongerSetAreReverted) {
  const auto numbers = rows_where(false);
  const auto texts = rows_where(true);
  // These minimums are what the cases below index into: numbers[0..4] plus two text rows.
  ASSERT_GE(numbers.size(), 5u);
  ASSERT_GE(texts.size(), 2u);
  // The loop keeps the last text row whose value changes when upper-cased.
  const RegistryTweak* lettered = nullptr;  // a text row whose value has letters
  for (const RegistryTweak* row : texts) {
    if (ascii_upper(row->value.as_str()->value) != row->value.as_str()->value) lettered = row;
  }
  ASSERT_NE(lettered, nullptr);

  testing::MapRegistry registry;
  std::map<std::string_view, DriftOutcome> expected;
  auto row_case = [&](const RegistryTweak* row, std::optional<RegistryData> live,
                      DriftOutcome outcome) {
    registry.put_key(row->hive, std::string(row->key_path));
    if (live)
      registry.put(row->hive, std::string(row->key_path), std::string(row->value_name), *live);
    expected[row->id] = outcome;
  };
  row_case(numbers[0], raw(numbers[0]->value), DriftOutcome::matches);
  row_case(numbers[1], std::nullopt, DriftOutcome::differs);  // value deleted
  const std::uint32_t set_to = numbers[2]->value.as_dword()->value;
  // If the row's DWORD is 1, the live value is the text "1", which still differs because the type
  // is part of the comparison.
  row_case(numbers[2], reg_sz(*utf8_to_utf16(std::to_string(set_to))), DriftOutcome::differs);
  row_case(numbers[3], reg_dword(numbers[3]->value.as_dword()->value + 1), DriftOutcome::differs);
  // A text row other than the lettered one, so that the lettered row stays free for its own case.
  row_case(texts[0] == lettered ? texts[1] : texts[0], testing::reg_binary(),
           DriftOutcome::unreadable);
  row_case(lettered, reg_sz(*utf8_to_utf16(ascii_upper(lettered->value.as_str()->value))),
           DriftOutcome::differs);
  // Applied, key and all gone: differs. Not applied though changed: never read.
  const RegistryTweak* key_gone = numbers[4];
  // No key is put for this row, so the check finds the whole key missing.
  expected[key_gone->id] = DriftOutcome::differs;

  // Ids from the power and special tables and an unknown id are also marked applied. They are not
  // registry rows, so they must add no outcome beyond one per catalogue row.
  std::set<std::string> applied = {std::string(power_tweak_table().front().id),
                                   std::string(special_tweak_table().front().id), "no_such_tweak"};
  for (const auto& [id, outcome] : expected) applied.emplace(id);
  // Every row that is not applied gets binary data, which would read as unreadable; expecting
  // not_applied for those rows proves they are never read.
  for (const RegistryTweak& row : registry_tweak_catalog()) {
    if (!applied.contains(std::string(row.id))) {
      registry.put(row.hive, std::string(row.key_path), std::string(row.value_name),
                   testing::reg_binary());
    }
  }

  // One outcome per catalogue row, in table order, which the loop below relies on by index.
  const auto outcomes = find_reverted_tweaks(applied, registry_tweak_catalog(), registry);
  ASSERT_EQ(outcomes.size(), registry_tweak_catalog().size());
  std::vector<std::string> reverted_in_table_order;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const RegistryTweak& row = registry_tweak_catalog()[i];
    EXPECT_EQ(outcomes[i].id, row.id);
    const auto want = expected.find(row.id);
    EXPECT_EQ(outcomes[i].outcome,
              want == expected.end() ? DriftOutcome::not_applied : want->second)
        << row.id;
    if (want != expected.end() && want->second == DriftOutcome::differs) {
      reverted_in_table_order.emplace_back(row.id);
    }
  }
  // The previous level and the current level do not matter here; only the reverted list is
  // checked.
  const DriftCheckResult result = build_drift_check_result(std::nullopt, {1, 1}, outcomes);
  EXPECT_EQ(result.reverted, reverted_in_table_order);
  // The five differs cases are numbers[1] through numbers[4] and the lettered row.
  EXPECT_EQ(result.reverted.size(), 5u);
}

TEST(DriftRuleTest, NothingIsReadWhenNoTweakIsApplied) {
  testing::MapRegistry registry;
  const auto outcomes = find_reverted_tweaks({}, registry_tweak_catalog(), registry);
  // opened() staying at zero shows that no key was opened at all.
  EXPECT_EQ(registry.opened(), 0);
  ASSERT_EQ(outcomes.size(), registry_tweak_catalog().size());
  for (const TweakDrift& drift : outcomes) EXPECT_EQ(drift.outcome, DriftOutcome::not_applied);
}

// The level counts as updated whenever a previous level exists and build or revision differs,
// lower as well as higher; with no previous level it is never updated.
TEST(DriftCheckResultTest, TheLevelMovedWhenEitherFieldDiffersEitherWay) {
  struct Case {
    std::optional<PatchLevel> previous;
    PatchLevel current;
    bool updated;
  };
  const Case cases[] = {
      {std::nullopt, {22631, 4037}, false},
      {PatchLevel{22631, 4037}, {22631, 4037}, false},
      {PatchLevel{22631, 4037}, {22631, 4169}, true},
      {PatchLevel{22631, 4169}, {22631, 4037}, true},  // an update uninstalled
      {PatchLevel{22621, 4037}, {22631, 4037}, true},
  };
  for (const Case& c : cases) {
    const DriftCheckResult result = build_drift_check_result(c.previous, c.current, {});
    EXPECT_EQ(result.windows_updated, c.updated);
    EXPECT_EQ(result.previous_patch,
              c.previous ? std::optional(patch_level_text(*c.previous)) : std::nullopt);
    EXPECT_EQ(result.current_patch, patch_level_text(c.current));
  }
}

// Key order is windowsUpdated, previousPatch, currentPatch, reverted; a missing previous level is
// written as null.
TEST(DriftCheckResultTest, WritesCamelCaseKeysInOrderWithNullForNoPreviousLevel) {
  const auto text = [](const DriftCheckResult& result) {
    return write_json(serialize_drift_check_result(result), JsonLayout::compact).value();
  };
  EXPECT_EQ(
      text({false, std::nullopt, "22631.4037", {}}),
      R"({"windowsUpdated":false,"previousPatch":null,"currentPatch":"22631.4037","reverted":[]})");
  EXPECT_EQ(text({true, "22631.4037", "22631.4169", {"dark_mode", "mouse_acceleration"}}),
            R"({"windowsUpdated":true,"previousPatch":"22631.4037","currentPatch":"22631.4169",)"
            R"("reverted":["dark_mode","mouse_acceleration"]})");
}

TEST(DriftCheckTest, AnUnresolvableDataFolderIsNamed) {
  // A FakeApp with no data folder; the error adds its own prefix to the underlying "unknown path"
  // text.
  testing::FakeApp lost(std::nullopt);
  EXPECT_EQ(check_update_drift(lost).error(),
            "could not resolve the app data folder: unknown path");
}

}  // namespace
}  // namespace zintrel
