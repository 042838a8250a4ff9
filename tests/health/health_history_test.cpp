// The health history: the snapshot lines and their reader, and the comparison of two snapshots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json.h"
#include "common/json_read.h"
#include "health/health_history.h"
#include "support/fake_app.h"
#include "support/test_support.h"

namespace zintrel {
namespace {

using testing::read_text;
using testing::write_text;

// Builds a category in the aggregate order id, score, factors; most comparison cases leave the
// factors empty because only the scores matter there.
SnapshotCategory category(std::string id, std::uint32_t score,
                          std::vector<SnapshotFactor> factors = {}) {
  return {std::move(id), score, std::move(factors)};
}

// Every test factor has a max of 100, so earned reads directly as points; the evidence defaults to
// "e" where its text plays no part in the check.
SnapshotFactor factor(std::string id, std::uint32_t earned, std::string evidence = "e") {
  return {std::move(id), earned, 100, std::move(evidence)};
}

// Nine categories of 50 but the fourth, which holds `score_of_fourth`.
HealthSnapshot nine(std::uint32_t score_of_fourth) {
  // Timestamp 1000 and overall 50 are the baseline that the first comparison test expects back as
  // previousTs and previousOverall.
  HealthSnapshot snapshot{1000, 50, {}};
  for (int i = 0; i < 9; ++i) {
    // Ids run c0 to c8, so the fourth category, index 3, is c3 and is the only one whose score can
    // differ between two calls.
    snapshot.categories.push_back(category("c" + std::to_string(i), i == 3 ? score_of_fourth : 50));
  }
  return snapshot;
}

// The compact layout gives one exact string to compare against; value() unwraps the written text.
std::string compact(const Json& json) { return write_json(json, JsonLayout::compact).value(); }

// Only c3 moved, from 60 to 70, so there is one entry. Its contribution is 10 / 9 categories =
// 1.111..., written in the shortest digits that read back to the same double. The top-level delta
// 1 is the overall 51 minus 50, not a sum of contributions.
TEST(HealthComparison, ContributionIsTheDeltaOverTheCurrentCategoryCountInShortestForm) {
  HealthSnapshot before = nine(60);
  HealthSnapshot after = nine(70);
  after.ts = 2000;
  after.overall = 51;
  const HealthComparison comparison = compare_health_snapshots(before, after);
  EXPECT_EQ(compact(serialize_health_comparison(comparison)),
            R"({"previousTs":1000,"previousOverall":50,"delta":1,"categories":[{"id":"c3",)"
            R"("before":60,"after":70,"delta":10,"overallContribution":1.1111111111111112,)"
            R"("reasons":[]}],"structuralChange":false})");

  // With one category the contribution is 10 / 1. It is written as 10.0, keeping the fractional
  // form even for a whole value, while integer fields such as delta stay 10.
  const HealthSnapshot one_before{1, 60, {category("only", 60)}};
  const HealthSnapshot one_after{2, 70, {category("only", 70)}};
  EXPECT_EQ(compact(serialize_health_comparison(compare_health_snapshots(one_before, one_after))),
            R"({"previousTs":1,"previousOverall":60,"delta":10,"categories":[{"id":"only",)"
            R"("before":60,"after":70,"delta":10,"overallContribution":10.0,"reasons":[]}],)"
            R"("structuralChange":false})");
}

TEST(HealthComparison, ReasonsAndCategoriesSortByMagnitudeKeepingTheCurrentOrderOnTies) {
  // Category a earns 10 from f1 0, f2 5, f3 0 and same 7; old1 and old2 are the evidence texts
  // expected back as the before side of the reasons.
  const HealthSnapshot before{1,
                              40,
                              {category("a", 10,
                                        {factor("f1", 0, "old1"), factor("f2", 5, "old2"),
                                         factor("f3", 0), factor("same", 7)}),
                               category("b", 20), category("c", 30)}};
  // The score is spelled 10 + 2 - 5 + 3 to show the factor deltas of f1, f2 and f3. They cancel,
  // leaving a at 10, so a is not reported.
  const HealthSnapshot after{2,
                             41,
                             {category("a", 10 + 2 - 5 + 3,
                                       {factor("f1", 2, "new1"), factor("f2", 0, "new2"),
                                        factor("f3", 3), factor("same", 7, "changed text")}),
                              category("b", 23), category("c", 27)}};
  const HealthComparison comparison = compare_health_snapshots(before, after);
  ASSERT_EQ(comparison.categories.size(), 2u);  // a: 0 net change, so only b and c
  // b moved +3 and c moved -3. With equal magnitudes they keep their order in the current
  // snapshot, so b comes first.
  EXPECT_EQ(comparison.categories[0].id, "b");
  EXPECT_EQ(comparison.categories[1].id, "c");
  EXPECT_EQ(comparison.categories[1].delta, -3);
  EXPECT_FALSE(comparison.structural_change);

  // Raising a to 11 gives it a delta of 1, the smallest magnitude. It sorts after b and c to index
  // 2 and now carries its factor reasons.
  HealthSnapshot moved = after;
  moved.categories[0].score = 11;
  const HealthComparison with_reasons = compare_health_snapshots(before, moved);
  ASSERT_EQ(with_reasons.categories.size(), 3u);
  EXPECT_EQ(with_reasons.categories[2].id, "a");
  const std::vector<FactorChange>& reasons = with_reasons.categories[2].reasons;
  ASSERT_EQ(reasons.size(), 3u);  // "same" kept its points, whatever its evidence says
  // Reasons sort by the size of the change: f2 lost 5, f3 gained 3, f1 gained 2. Each reason holds
  // the id, the point change and the evidence from before and after.
  EXPECT_EQ(reasons[0], (FactorChange{"f2", -5, "old2", "new2"}));
  EXPECT_EQ(reasons[1].id, "f3");
  EXPECT_EQ(reasons[2], (FactorChange{"f1", 2, "old1", "new1"}));
}

TEST(HealthComparison, StructuralChangesComeOnlyFromMissingCategoriesAndNewFactors) {
  // Each case names its two snapshots, whether the comparison must flag a structural change, and
  // how many category entries it must list.
  struct Case {
    const char* name;
    HealthSnapshot before;
    HealthSnapshot after;
    bool structural;
    std::size_t entries;
  };
  // Added or vanished categories never get an entry, even when scores moved. A new factor flags
  // structure only in a category whose score changed, and a dropped factor does not flag it.
  const Case cases[] = {
      {"identical",
       {1, 5, {category("a", 5, {factor("x", 5)})}},
       {2, 5, {category("a", 5, {factor("x", 5)})}},
       false,
       0},
      {"a new category gets no entry",
       {1, 5, {category("a", 5)}},
       {2, 5, {category("a", 5), category("new", 9)}},
       true,
       0},
      {"a category disappeared",
       {1, 5, {category("a", 5), category("gone", 3)}},
       {2, 5, {category("a", 5)}},
       true,
       0},
      {"everything disappeared", {1, 5, {category("a", 5)}}, {2, 0, {}}, true, 0},
      {"from nothing", {1, 0, {}}, {2, 5, {category("a", 5)}}, true, 0},
      {"both empty", {1, 0, {}}, {2, 0, {}}, false, 0},
      {"a new factor of a changed category",
       {1, 5, {category("a", 5, {factor("x", 5)})}},
       {2, 7, {category("a", 7, {factor("x", 6), factor("new", 1)})}},
       true,
       1},
      {"a new factor of an unchanged category",
       {1, 5, {category("a", 5, {factor("x", 5)})}},
       {2, 5, {category("a", 5, {factor("y", 5)})}},
       false,
       0},
      {"a factor dropped from a changed category",
       {1, 5, {category("a", 5, {factor("x", 5), factor("gone", 0)})}},
       {2, 6, {category("a", 6, {factor("x", 6)})}},
       false,
       1},
  };
  for (const Case& c : cases) {
    const HealthComparison comparison = compare_health_snapshots(c.before, c.after);
    EXPECT_EQ(comparison.structural_change, c.structural) << c.name;
    EXPECT_EQ(comparison.categories.size(), c.entries) << c.name;
    // Each one-entry case expects a single reason, from the old factor x, while the new or dropped
    // factor adds none.
    if (c.entries == 1) {
      EXPECT_EQ(comparison.categories[0].reasons.size(), 1u) << c.name;
    }
  }
  // cases[6] is the new factor of a changed category. x went from 5 to 6 and is the only reason,
  // even though new earned 1.
  const HealthComparison gained = compare_health_snapshots(cases[6].before, cases[6].after);
  EXPECT_EQ(gained.categories[0].reasons[0].id, "x") << "the new factor is no reason";
}

// dir_ is declared before app_, and members initialize in declaration order, so the temporary
// folder exists when app_ is built from its path.
class HealthHistoryTest : public ::testing::Test {
 protected:
  // The history file sits directly in the folder the app resolves, under the shared file name
  // constant.
  std::filesystem::path file() const { return dir_.path() / kHealthHistoryFileName; }
  testing::TempDir dir_;
  testing::FakeApp app_{dir_.path()};
};

// Builds one valid history line in which only ts and overall vary; the single memory factor
// carries evidence that the reader must keep as text.
std::string line(std::uint64_t ts, std::uint32_t overall = 50) {
  return R"({"ts":)" + std::to_string(ts) + R"(,"overall":)" + std::to_string(overall) +
         R"(,"categories":[{"id":"memory","score":40,"factors":[{"id":"mem_installed",)"
         R"("earned":20,"max":40,"evidence":"RAM size unknown"}]}]})";
}

// Reduces a history to its timestamps so that a whole result compares as one vector.
std::vector<std::uint64_t> stamps(const std::vector<HealthSnapshot>& history) {
  std::vector<std::uint64_t> out;
  for (const HealthSnapshot& snapshot : history) out.push_back(snapshot.ts);
  return out;
}

TEST_F(HealthHistoryTest, KeepsTheNewest200LinesThatParseOldestFirst) {
  std::string text;
  // 250 lines with ts 1 to 250. The newest 200 are ts 51 to 250, and the result keeps file order,
  // oldest first.
  for (std::uint64_t ts = 1; ts <= 250; ++ts) text += line(ts) + "\n";
  write_text(file(), text);
  const std::vector<HealthSnapshot> history = list_health_history(app_);
  ASSERT_EQ(history.size(), 200u);
  EXPECT_EQ(history.front().ts, 51u);
  EXPECT_EQ(history.back().ts, 250u);
  EXPECT_EQ(history.back().categories[0].factors[0].evidence, "RAM size unknown");
}

TEST_F(HealthHistoryTest, OnlyLinesThatParseWholeAsASnapshotCount) {
  const std::string good = line(7);
  const std::string lines[] = {
      line(1) + "\r",                                          // CRLF ending: read
      "",                                                      // empty: skipped
      R"({"ts":2,"extra":[1],"overall":50,"categories":[]})",  // unknown key: read
      "  " + line(3) + " ",                                    // blanks around: read
      R"({"ts":4,"ts":4,"overall":50,"categories":[]})",       // a known key twice
      R"({"ts":5,"categories":[]})",                           // a missing key
      R"({"ts":-6,"overall":50,"categories":[]})",             // negative
      R"({"ts":6.0,"overall":50,"categories":[]})",            // fractional
      R"({"ts":8,"overall":4294967296,"categories":[]})",      // past 32 bits
      R"({"ts":9,"overall":50,"categories":[{"id":"m","score":1,"factors":[{"id":"f",)"
      R"("earned":1,"max":1}]}]})",                 // a factor without evidence
      R"({"ts":10,"overall":50,"categories":{}})",  // wrong type
      line(11) + " trailing",                       // not one value
      good.substr(0, good.size() - 9),              // cut off by a crash, last
  };
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  text.pop_back();  // the last line needs no line feed
  write_text(file(), text);
  // Of the thirteen lines only the first, third and fourth parse. Each other line is rejected on
  // its own without stopping the read. ts 7 never appears because its line lost its last 9
  // characters.
  EXPECT_EQ(stamps(list_health_history(app_)), (std::vector<std::uint64_t>{1, 2, 3}));
}

TEST_F(HealthHistoryTest, AFileThatIsNotUtf8OrAFolderThatCannotBeResolvedGivesNothing) {
  // One byte that cannot be UTF-8 on the last line empties the whole result, even though the first
  // two lines are valid; unlike a bad line, it is not skipped on its own.
  write_text(file(), line(1) + "\n" + line(2) + "\n\xFF\n");
  EXPECT_TRUE(list_health_history(app_).empty());

  // A FakeApp given no folder cannot resolve its path. Reading then gives an empty list, and
  // appending fails with the text "unknown path".
  testing::FakeApp unresolved(std::nullopt);
  EXPECT_TRUE(list_health_history(unresolved).empty());
  const Status appended = append_health_history(unresolved, HealthSnapshot{});
  ASSERT_FALSE(appended.ok());
  EXPECT_EQ(appended.error(), "unknown path");
}

TEST_F(HealthHistoryTest, AppendsCompactLinesThatReadBackAndCreatesTheFolder) {
  // Neither a nor b exists yet, so the append must create both folders before writing.
  testing::FakeApp nested(dir_.path() / "a" / "b");
  const HealthSnapshot snapshot{
      42, 77, {category("memory", 40, {factor("mem_installed", 40, "16 GB installed")})}};
  ASSERT_TRUE(append_health_history(nested, snapshot).ok());
  ASSERT_TRUE(append_health_history(nested, snapshot).ok());
  // Each append adds exactly one compact line ending in a line feed, with the factor's max of 100
  // written out. Two identical snapshots give two identical lines, not one.
  EXPECT_EQ(read_text(dir_.path() / "a" / "b" / kHealthHistoryFileName),
            std::string(R"({"ts":42,"overall":77,"categories":[{"id":"memory","score":40,)"
                        R"("factors":[{"id":"mem_installed","earned":40,"max":100,)"
                        R"("evidence":"16 GB installed"}]}]})") +
                "\n" +
                R"({"ts":42,"overall":77,"categories":[{"id":"memory","score":40,)"
                R"("factors":[{"id":"mem_installed","earned":40,"max":100,)"
                R"("evidence":"16 GB installed"}]}]})" +
                "\n");
  // Reading back yields both snapshots, each equal field by field to what was appended.
  EXPECT_EQ(list_health_history(nested), (std::vector<HealthSnapshot>{snapshot, snapshot}));
}

}  // namespace
}  // namespace zintrel
