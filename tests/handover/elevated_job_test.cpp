// One job description driving both sides of an elevated run: the work here with events and the
// audit entry, or the instance launched with the payload text and its record read back, with the
// job's own error prefixes.
#include <gtest/gtest.h>

#include "audit/audit_log.h"
#include "common/utf.h"
#include "handover/elevated_job.h"
#include "platform/files.h"
#include "support/fake_app.h"
#include "support/test_support.h"

namespace zintrel {
namespace {
using testing::TempDir;

// The job adds 1..n, one progress record per term.
struct Sum {
  std::uint64_t total = 0;
};
struct Term {
  std::uint64_t step = 0;
};

Json serialize_sum(const Sum& sum) { return Json{{"total", sum.total}}; }
// Reads the record written to sum.json with a reader opened on the one field total; an absent
// total fails, which the hand-over test sees as "bad result: missing field `total`".
JsonResult<Sum> deserialize_sum(const JsonValue& value) {
  auto reader = JsonObjectReader::open(value, "struct Sum", {"total"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  auto total = reader->required_u64("total");
  if (!total.ok()) return Fail(std::move(total).error());
  return Sum{*total};
}
Json serialize_term(const Term& term) { return Json{{"step", term.step}}; }
// The progress record's reader, built the same way on its one field step.
JsonResult<Term> deserialize_term(const JsonValue& value) {
  auto reader = JsonObjectReader::open(value, "struct Term", {"step"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  auto step = reader->required_u64("step");
  if (!step.ok()) return Fail(std::move(step).error());
  return Term{*step};
}

// Only a single digit is a count, so payloads cover 0 to 9; "10" or "x" fails with "not a count:
// ".
Result<std::uint64_t> parse_count(std::string_view text) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') {
    return Fail("not a count: " + std::string(text));
  }
  return static_cast<std::uint64_t>(text[0] - '0');
}
// The inverse of parse_count, making the payload text: 4 becomes "4" and the launch
// "--elevated-sum 4".
std::string count_text(const std::uint64_t& count) { return std::to_string(count); }

// Zero fails; any other count adds 1 through count and reports each term as it goes, so 3 gives a
// total of 6 after the progress records 1, 2 and 3.
Result<Sum> add_up(const std::uint64_t& count, const ProgressSink<Term>& progress) {
  if (count == 0) return Fail("nothing to add");
  Sum sum;
  for (std::uint64_t step = 1; step <= count; ++step) {
    sum.total += step;
    progress({step});
  }
  return sum;
}

// Ties the parts together: the payload codec, the work, the result file and its codec, the
// progress file whose records become "sum-progress" events, the audit action "sum", and the
// prefixes put before failures to read or to parse the result.
constexpr ElevatedJob<std::uint64_t, Sum, Term> kSumJob{
    .flag = "--elevated-sum",
    .parse_payload = parse_count,
    .payload_text = count_text,
    .work = add_up,
    .serialize = serialize_sum,
    .deserialize = deserialize_sum,
    .result_file_name = "sum.json",
    .progress =
        JobProgress<Term>{"sum_progress.json", "sum-progress", serialize_term, deserialize_term},
    .audit = JobAudit{"sum"},
    .read_error_prefix = "no result: ",
    .parse_error_prefix = "bad result: ",
};

// An elevation access whose check answers the given flag and whose launch fails with exit code 1;
// with true, the launch is not reached in these cases because the work runs here.
ElevationAccess refusing(bool elevated) {
  return {
      [elevated] { return elevated; },
      [](const ElevatedAction&) { return Status(Fail("the elevated action exited with code 1")); }};
}

TEST(ElevatedJobTest, WithTheRightsTheWorkRunsHereWithEventsAndTheEntryWhereTheJobWantsOne) {
  struct Case {
    std::uint64_t count;
    bool audit_in_process;
    std::optional<std::uint64_t> total;
    std::size_t events;
    std::optional<std::string> detail;  // of the entry, when there is one
    bool entry;
  };
  // Count 3 succeeds with 6 and three events. Count 0 fails with no events yet still leaves an
  // entry whose detail is the error. With in_process audit off, there is no entry at all.
  const Case cases[] = {
      {3, true, 6, 3, std::nullopt, true},
      {0, true, std::nullopt, 0, "nothing to add", true},
      {2, false, 3, 2, std::nullopt, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // APPDATA points into the temporary folder, so the audit log read below is this case's own.
    testing::ScopedEnv appdata("APPDATA", path_to_utf8(dir.path()));
    testing::FakeApp app(dir / "data");
    // A copy, since kSumJob is constexpr and each case changes its audit setting.
    auto job = kSumJob;
    job.audit->in_process = c.audit_in_process;
    const Result<Sum> sum = run_job(app, refusing(true), job, c.count);
    ASSERT_EQ(sum.ok(), c.total.has_value()) << c.count;
    if (sum.ok()) {
      EXPECT_EQ(sum->total, *c.total);
    }
    ASSERT_EQ(app.events().size(), c.events);
    for (std::size_t i = 0; i < c.events; ++i) {
      EXPECT_EQ(app.events()[i], (testing::FakeApp::Event{
                                     "sum-progress", R"({"step":)" + std::to_string(i + 1) + "}"}));
    }
    const auto audit = read_audit_log(dir / "com.oskel.zintrel-app", 10);
    ASSERT_EQ(audit.size(), c.entry ? 1u : 0u) << c.count;
    if (c.entry) {
      EXPECT_EQ(audit[0].action, "sum");
      EXPECT_EQ(audit[0].target, std::to_string(c.count));
      EXPECT_EQ(audit[0].success, !c.detail);
      EXPECT_EQ(audit[0].detail, c.detail);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "data")) << "nothing is handed over";
  }
}

TEST(ElevatedJobTest, WithoutThemTheInstanceRunsTheSameJobAndItsRecordComesBack) {
  TempDir dir;
  testing::FakeApp app(dir / "data");  // created by the launching side
  std::vector<std::string> launches;
  // The launch stands in for the elevated instance: it runs the job on the payload, checks that
  // progress was written, and only then writes the result file.
  const ElevationAccess elevation{
      [] { return false; },
      [&](const ElevatedAction& action) -> Status {
        launches.push_back(action.flag + " " + action.payload);
        ElevatedWorkOutcome work = run_job_elevated(kSumJob, dir / "data", action.payload);
        if (!work.result.ok()) return work.result;
        if (!std::filesystem::exists(dir / "data" / "sum_progress.json")) {
          return Fail("no progress was written");
        }
        return work.write_result_file();
      }};
  const Result<Sum> sum = run_job(app, elevation, kSumJob, std::uint64_t{4});
  ASSERT_TRUE(sum.ok()) << sum.error();
  // 1 + 2 + 3 + 4 gives 10, read from the result file, and both hand-over files are gone
  // afterwards.
  EXPECT_EQ(sum->total, 10u);
  EXPECT_EQ(launches, std::vector<std::string>{"--elevated-sum 4"});
  EXPECT_FALSE(std::filesystem::exists(dir / "data" / "sum.json"));
  EXPECT_FALSE(std::filesystem::exists(dir / "data" / "sum_progress.json"));
}

TEST(ElevatedJobTest, HandOverFailuresCarryTheJobsPrefixes) {
  TempDir dir;
  testing::FakeApp app(dir / "data");
  // Builds a launch that writes the given text as the result file and reports success; text is
  // captured by copy because the launch outlives this call.
  const auto leaves = [&](std::string text) {
    return [&dir, text](const ElevatedAction&) -> Status {
      testing::write_text(dir / "data" / "sum.json", text);
      return Ok();
    };
  };
  struct Case {
    std::function<Status(const ElevatedAction&)> launch;
    std::string error_start;
  };
  // A failed launch passes its own error through without a prefix; a missing result file takes the
  // read prefix, and a record without total or JSON cut short takes the parse prefix.
  const Case cases[] = {
      {refusing(false).launch, "the elevated action exited with code 1"},
      {[](const ElevatedAction&) { return Ok(); }, "no result: "},
      {leaves(R"({"sum":1})"), "bad result: missing field `total`"},
      {leaves("[1"), "bad result: "},
  };
  for (const Case& c : cases) {
    const Result<Sum> sum =
        run_job(app, {[] { return false; }, c.launch}, kSumJob, std::uint64_t{1});
    ASSERT_FALSE(sum.ok());
    EXPECT_TRUE(sum.error().starts_with(c.error_start)) << sum.error();
  }

  // With no app data folder, the job fails before the launch is used.
  testing::FakeApp no_folder(std::nullopt);
  const Result<Sum> sum = run_job(no_folder, refusing(false), kSumJob, std::uint64_t{1});
  EXPECT_EQ(sum.ok() ? std::string() : sum.error(),
            "could not resolve the app data folder: unknown path");
}

TEST(ElevatedJobTest, TheInstanceWritesNothingWhenThePayloadOrTheWorkFails) {
  // "x" fails at the payload and "0" in the work; either way write_result_file is empty and the
  // data folder is not created.
  for (const char* payload : {"x", "0"}) {
    TempDir dir;
    const ElevatedWorkOutcome work = run_job_elevated(kSumJob, dir / "data", payload);
    ASSERT_FALSE(work.result.ok()) << payload;
    EXPECT_EQ(work.result.error(),
              std::string(payload) == "x" ? "not a count: x" : "nothing to add");
    EXPECT_FALSE(work.write_result_file) << payload;
    EXPECT_FALSE(std::filesystem::exists(dir / "data")) << payload;
  }
}

TEST(ElevatedJobTest, TheRowNamesTheJobsFlagAndEntry) {
  const ElevatedOperation row = elevated_row(kSumJob);
  EXPECT_EQ(row.flag, "--elevated-sum");
  EXPECT_EQ(row.audit_action, std::optional<std::string_view>("sum"));
  EXPECT_EQ(row.audit_target, std::nullopt);
  TempDir dir;
  // The row's run takes the data folder and a store path; payload "2" adds 1 + 2, written as
  // {"total":3}.
  ElevatedWorkOutcome work = row.run({dir / "data", dir / "store.json"}, "2");
  ASSERT_TRUE(work.result.ok());
  ASSERT_TRUE(work.write_result_file().ok());
  EXPECT_EQ(testing::read_text(dir / "data" / "sum.json"), R"({"total":3})");
}

}  // namespace
}  // namespace zintrel
