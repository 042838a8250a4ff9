#include "crash/crash_report.h"

#include <gtest/gtest.h>

#include "common/lines.h"
#include "common/utf.h"
#include "crash/crash_log.h"
#include "support/fake_app.h"
#include "support/test_support.h"

namespace zintrel {
namespace {
using testing::TempDir;

TEST(ReplaceIgnoringCaseTest, ReplacesEveryMatchKeepingTheRestAsWritten) {
  struct Case {
    const char* text;
    const char* needle;
    const char* expected;
  };
  const Case cases[] = {
      {"C:\\Users\\Ann\\game.cfg", "c:\\users\\ann", "#\\game.cfg"},
      {"ANN ann Ann", "ann", "# # #"},
      {"aaaa", "aa", "##"},       // no overlap
      {"Zoë ZOË", "zoë", "# #"},  // non-ASCII, same length when lowered
      {"ÄRGER im Büro", "ärger", "# im Büro"},
      {"nothing here", "ann", "nothing here"},
      {"Ann", "", "Ann"},
      // U+0130 lowers to two characters: with a length change, matching is exact.
      {"İstanbul istanbul", "İstanbul", "# istanbul"},
      {"KIŞ kış", "kış", "KIŞ #"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(replace_ignoring_case(c.text, c.needle, "#"), c.expected) << c.text;
  }
}

TEST(RedactUserPathsTest, BlanksProfileFirstThenUserName) {
  struct Case {
    std::optional<std::string> profile;
    std::optional<std::string> user;
    const char* expected;
  };
  const char* message = "c:\\users\\ann\\x.txt was locked by Ann";
  const Case cases[] = {
      {"C:\\Users\\Ann", "Ann", "%USERPROFILE%\\x.txt was locked by <user>"},
      {"C:\\Users\\Ann", std::nullopt, "%USERPROFILE%\\x.txt was locked by Ann"},
      {"C:\\Users\\Ann", "", "%USERPROFILE%\\x.txt was locked by Ann"},
      {std::nullopt, "ann", "c:\\users\\<user>\\x.txt was locked by <user>"},
      {std::nullopt, std::nullopt, "c:\\users\\ann\\x.txt was locked by Ann"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(redact_user_paths(message, c.profile, c.user), c.expected);
  }
}

TEST(CrashReportTest, BuildRedactsOnlyTheMessage) {
  testing::ScopedEnv profile("USERPROFILE", "C:\\Users\\Ann");
  testing::ScopedEnv user("USERNAME", "Ann");
  const CrashReport report =
      build_crash_report("app", "failed on C:\\USERS\\ANN\\a.txt", "C:\\Users\\Ann\\src\\x.cpp:3",
                         "Ann's thread", 12, "1.14.3");
  EXPECT_EQ(report.message, "failed on %USERPROFILE%\\a.txt");
  EXPECT_EQ(report.location, "C:\\Users\\Ann\\src\\x.cpp:3");
  EXPECT_EQ(report.thread, "Ann's thread");
}

TEST(CrashReportTest, LineFormRoundTripsAndRefusesIncompleteLines) {
  const CrashReport report{5, "1.14.3", "elevated", "two\nlines \"quoted\"", "src/a.cpp:7", "main"};
  const std::string line = *serialize_crash_report(report);
  EXPECT_EQ(
      line,
      R"({"ts":5,"version":"1.14.3","process":"elevated","message":"two\nlines \"quoted\"","location":"src/a.cpp:7","thread":"main"})");
  EXPECT_EQ(parse_crash_report_line(line), report);
  EXPECT_EQ(parse_crash_report_line(" " + line + "\r\n"), report);

  const char* invalid[] = {
      R"({"ts":5,"version":"1.14.3","process":"app","message":"m","location":"l"})",
      R"({"ts":5,"version":"1.14.3","process":"app","message":"m","location":"l","thread":"t","thread":"u"})",
      R"({"ts":"5","version":"1.14.3","process":"app","message":"m","location":"l","thread":"t"})",
      R"({"ts":5,"version":"1.14.3","process":"app","message":null,"location":"l","thread":"t"})",
  };
  for (const char* text : invalid) EXPECT_FALSE(parse_crash_report_line(text)) << text;
}

TEST(CrashLogTest, KeepsNewestTwentyOnlyPastThirty) {
  for (const auto& [reports, kept] : {std::pair{30, 30u}, std::pair{31, 20u}}) {
    TempDir dir;
    for (int i = 0; i < reports; ++i) {
      ASSERT_TRUE(
          append_crash_report(dir.path(), {std::uint64_t(i), "1.14.3", "app", "m", "l", "t"}).ok());
    }
    const auto read = read_crash_reports(dir.path());
    ASSERT_EQ(read.size(), kept);
    EXPECT_EQ(read.front().ts, std::uint64_t(reports - 1)) << "newest first";
    EXPECT_EQ(split_lines(testing::read_text(dir / "crash-log.jsonl")).size(), kept);
  }
}

TEST(CrashLogTest, CommandsListAndClear) {
  TempDir dir;
  testing::FakeApp app(dir.path());
  EXPECT_TRUE(list_crash_reports(app)->empty());
  EXPECT_TRUE(clear_crash_reports(app).ok());
  ASSERT_TRUE(append_crash_report(dir.path(), {1, "1.14.3", "app", "m", "l", "t"}).ok());
  EXPECT_EQ(list_crash_reports(app)->size(), 1u);
  EXPECT_TRUE(clear_crash_reports(app).ok());
  EXPECT_TRUE(list_crash_reports(app)->empty());

  testing::FakeApp lost(std::nullopt);
  EXPECT_EQ(list_crash_reports(lost).error(),
            "could not resolve the app data folder: unknown path");
}

}  // namespace
}  // namespace zintrel
