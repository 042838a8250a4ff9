// The secure defragmentation: the percentage rule, reading defrag's output as it streams, the
// records, and whole runs in process and through the elevated instance.
#include "securedefrag/secure_defrag.h"

#include <gtest/gtest.h>

#include <thread>

#include "system_tools/output_segments.h"
#ifndef _WIN32
#include "drives/disk_optimize.h"
#include "drives/maintenance_fixture.h"
#include "platform/process.h"
#endif

namespace zintrel {
namespace {

// A source that hands out `chunks` one read at a time, as a pipe does while a tool prints.
OutputSource chunked(std::vector<std::string> chunks) {
  // Tests secure defragmentation from its parts up: the percentage parser, the line reader that
  // turns streamed defrag output into progress records, and the JSON records. On non-Windows hosts
  // it then tests whole runs against the simulated defrag through the maintenance fixture. Whole
  // runs use either in_process(), where each output line becomes an event at once, or
  // through_instance(), where the elevated instance writes a progress file that the caller polls.
  // chunked feeds the line reader prepared pieces one read at a time, and a shared counter, held
  // outside the copied lambda, tracks the next piece.
  auto next = std::make_shared<std::size_t>(0);
  return [chunks = std::move(chunks), next](char* buffer,
                                            std::size_t capacity) -> SysResult<std::size_t> {
    // Once every chunk has been handed out, a zero-byte read signals the end of the stream.
    if (*next == chunks.size()) return std::size_t{0};
    const std::string& chunk = chunks[(*next)++];
    // copy would silently cut a chunk longer than the reader's buffer, so the test flags such a
    // chunk instead.
    EXPECT_LE(chunk.size(), capacity);
    chunk.copy(buffer, capacity);
    return chunk.size();
  };
}

TEST(DefragPercentTest, DigitsRightBeforeTheFirstPercentSign) {
  struct Case {
    std::string_view line;
    std::optional<std::uint32_t> percent;
  };
  // Only digits directly before the first % count: "12.5%" gives 5. A % with no digits before it
  // gives nothing, even if a later one has some. Values above 100, or too large for the type, also
  // give nothing.
  const Case cases[] = {
      {"Analysis:  45% complete...", 45u},
      {"007%", 7u},
      {"12.5% done", 5u},
      {"100%", 100u},
      {"0%", 0u},
      {"150% complete", std::nullopt},
      {"99999999999% complete", std::nullopt},
      {"no percentage here", std::nullopt},
      {"% first, then 40%", std::nullopt},
      {"rate: x% of 30%", std::nullopt},
      {"Total fragmented space      = 3%", 3u},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_defrag_percent(c.line), c.percent) << c.line;
}

TEST(DefragLinesTest, EveryNonBlankPieceBetweenLineEndsIsOneRecord) {
  // Either \r or \n ends a line, and pieces split across reads are joined ("comp" + "lete"). Blank
  // and whitespace-only pieces are dropped, leading tabs are trimmed, and the invalid byte 0xFF
  // becomes the replacement character EF BF BD.
  OutputSegmentReader reader(
      chunked({"Invoking retrim on (C:)...\r\n\r\n  \t \r\n\tRetrim:  20% comp",
               "lete...\r\tRetrim:", "  40% complete...\r",
               "\r\nbad \xFF byte\nThe operation completed successfully."}),
      8192, "\r\n");
  std::vector<DefragProgress> records;
  const auto lines = read_defrag_lines(reader, "C:", DefragPhase::optimize,
                                       [&](const DefragProgress& p) { records.push_back(p); });
  ASSERT_TRUE(lines.ok()) << lines.error();
  const std::vector<std::string> expected = {
      "Invoking retrim on (C:)...", "Retrim:  20% complete...", "Retrim:  40% complete...",
      "bad \xEF\xBF\xBD byte", "The operation completed successfully."};
  EXPECT_EQ(*lines, expected);
  // Each kept line produces exactly one progress record, with its percent parsed from the line and
  // done false.
  ASSERT_EQ(records.size(), expected.size());
  EXPECT_EQ(records[1], (DefragProgress{DefragPhase::optimize, "C:", 20u, expected[1], false}));
  EXPECT_EQ(records[0].percent, std::nullopt);
}

TEST(DefragLinesTest, AReadErrorEndsThePhase) {
  OutputSegmentReader reader(
      [](char*, std::size_t) -> SysResult<std::size_t> {
        // A failing read, here OS error 109, ends the phase with the prefixed message instead of
        // the lines read so far.
        return Fail(make_system_error(109, "The pipe has been ended."));
      },
      8192, "\r\n");
  const auto lines =
      read_defrag_lines(reader, "C:", DefragPhase::analyze, [](const DefragProgress&) {});
  ASSERT_FALSE(lines.ok());
  EXPECT_EQ(lines.error(), "could not read defrag output: The pipe has been ended. (os error 109)");
}

TEST(DefragRecordsTest, ProgressAndOutcomeReadBackAsWritten) {
  const DefragProgress progress{DefragPhase::analyze, "C:", std::nullopt, "line", false};
  EXPECT_EQ(write_json(serialize_defrag_progress(progress), JsonLayout::compact).value(),
            R"({"phase":"analyze","drive":"C:","percent":null,"line":"line","done":false})");
  // Field order does not matter, unknown fields are ignored and a missing percent reads as none;
  // the phase is matched case-sensitively, and a duplicate field is rejected.
  auto value = parse_json(R"({"done":true,"line":"","drive":"D:","phase":"optimize","x":[]})");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(deserialize_defrag_progress(*value).value(),
            (DefragProgress{DefragPhase::optimize, "D:", std::nullopt, "", true}));
  value = parse_json(R"({"done":true,"line":"","drive":"D:","phase":"Optimize"})");
  EXPECT_EQ(deserialize_defrag_progress(*value).error().description,
            "unknown variant `Optimize`, expected `analyze` or `optimize`");
  value = parse_json(R"({"done":true,"done":false,"line":"","drive":"D:","phase":"analyze"})");
  EXPECT_EQ(deserialize_defrag_progress(*value).error().description, "duplicate field `done`");

  const DefragOutcome outcome{"C:", "HDD", "defrag", "done", {"a", "b"}};
  auto text = write_json(serialize_defrag_outcome(outcome), JsonLayout::compact).value();
  EXPECT_EQ(
      text,
      R"({"drive":"C:","media_type":"HDD","operation":"defrag","summary":"done","analysis":["a","b"]})");
  EXPECT_EQ(deserialize_defrag_outcome(parse_json(text).value()).value(), outcome);
  // A disk optimisation's result in the shared file is not an outcome.
  value = parse_json(R"({"drive":"C:","media_type":"SSD","summary":"s"})");
  // The disk optimisation record has no operation field, so reading it as an outcome fails on that
  // field.
  EXPECT_EQ(deserialize_defrag_outcome(*value).error().description, "missing field `operation`");
}

#ifndef _WIN32  // defrag of the simulated PC

using testing::volume;
using SecureDefragTest = testing::MaintenanceTest;

TEST_F(SecureDefragTest, TheMediaTypeChoosesDefragmentationOrRetrim) {
  struct Case {
    const char* kind;
    const char* media_type;
    const char* operation;
    const char* optimize_call;
  };
  // HDD volumes get full defragmentation (/D), while SSD and unknown media get retrim (/L); both
  // follow the same analysis run with /A /V.
  const Case cases[] = {
      {"hdd", "HDD", "defrag", "defrag C: /D /H /V"},
      {"ssd", "SSD", "retrim", "defrag C: /L /H /V"},
      {"unknown", "Unknown", "retrim", "defrag C: /L /H /V"},
  };
  for (const Case& c : cases) {
    set_volumes(Json::array({volume("C:\\", c.kind)}));
    // The loop shares one tool-call log, so only the calls made by this case are compared.
    const auto before = tool_calls().size();
    // The lowercase "c:" comes back as "C:" in the outcome and in the tool calls.
    const auto outcome = secure_defrag(app(), "c:", in_process());
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome->drive, "C:");
    EXPECT_EQ(outcome->media_type, c.media_type);
    EXPECT_EQ(outcome->operation, c.operation);
    EXPECT_EQ(outcome->summary, "The operation completed successfully.");
    EXPECT_EQ(outcome->analysis.front(), "Microsoft Drive Optimizer");
    EXPECT_EQ(outcome->analysis.back(), "You do not need to defragment this volume.");
    const std::vector<std::string> all = tool_calls();
    const std::vector<std::string> calls(all.begin() + before, all.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"defrag C: /A /V", c.optimize_call})) << c.kind;
  }
  // Each of the three runs writes one audit entry.
  EXPECT_EQ(audit_log(), std::vector<std::string>(3, "secure-defrag C: ok"));
}

TEST_F(SecureDefragTest, InProcessEveryLineIsAnEventAndTheLastSaysDone) {
  set_volumes(Json::array({volume("C:\\", "ssd")}));
  // "C" without a colon is accepted too.
  ASSERT_TRUE(secure_defrag(app(), "C", in_process()).ok());
  const auto records = event_texts(kDefragProgressEvent);
  ASSERT_GE(records.size(), 10u);
  EXPECT_EQ(
      records.front(),
      R"({"phase":"analyze","drive":"C:","percent":null,"line":"Microsoft Drive Optimizer","done":false})");
  // The final line arrives twice: first as an ordinary record, then as the closing record with
  // done set and percent 100.
  EXPECT_EQ(
      records[records.size() - 2],
      R"({"phase":"optimize","drive":"C:","percent":null,"line":"The operation completed successfully.","done":false})");
  EXPECT_EQ(
      records.back(),
      R"({"phase":"optimize","drive":"C:","percent":100,"line":"The operation completed successfully.","done":true})");
  // No progress file is left behind by an in-process run.
  EXPECT_FALSE(data_file_exists(kDefragProgressFileName));
}

TEST_F(SecureDefragTest, AFailedAnalysisStopsBeforeTheOptimizeRun) {
  // Exit code 3 from defrag turns into an error that carries the tool's own message.
  set_tools({{"defrag", {{"exit_code", 3}}}});
  EXPECT_EQ(testing::error_of(secure_defrag(app(), "C", in_process())),
            "defrag reported an error: The operation failed: the volume is in use. (0x89000012)");
  // The failing analysis ends the run before the optimise call.
  EXPECT_EQ(tool_calls(), std::vector<std::string>{"defrag C: /A /V"});
  EXPECT_EQ(audit_log(), std::vector<std::string>{
                             "secure-defrag C: failed: defrag reported an error: The operation "
                             "failed: the volume is in use. (0x89000012)"});
}

TEST_F(SecureDefragTest, ThroughTheElevatedInstanceProgressStreamsFromTheFile) {
  // Lines further apart than the poller's pause, so that it sees each of them.
  set_tools({{"delay_ms", 400}, {"progress_steps", 7}});
  set_volumes(Json::array({volume("C:\\", "hdd")}));
  const auto outcome = secure_defrag(app(), "c", through_instance());
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome->operation, "defrag");

  std::vector<std::pair<std::string, std::uint32_t>> percents;  // phase, percent
  for (const auto& record : events(kDefragProgressEvent)) {
    EXPECT_EQ(record["drive"], "C:");
    // Only records that carry a number are kept, each paired with its phase.
    if (record["percent"].is_number()) percents.emplace_back(record["phase"], record["percent"]);
  }
  EXPECT_GE(percents.size(), 10u);
  // Within one phase, percentages must strictly rise, so no record is seen twice or out of order;
  // a new phase may start low again.
  for (std::size_t i = 1; i < percents.size(); ++i) {
    if (percents[i].first == percents[i - 1].first) {
      EXPECT_GT(percents[i].second, percents[i - 1].second) << "record " << i;
    }
  }
  // Neither the progress file nor the shared result file remains once the run ends.
  EXPECT_FALSE(data_file_exists(kDefragProgressFileName));
  EXPECT_FALSE(data_file_exists(kDiskOptResultFileName));
  EXPECT_EQ(audit_log(),
            (std::vector<std::string>{"restore-point system ok", "secure-defrag C: ok"}));
}

TEST_F(SecureDefragTest, AnOptimisationStartedMeanwhileWaitsAndGetsItsOwnResult) {
  set_tools({{"delay_ms", 60}, {"progress_steps", 6}});
  set_volumes(Json::array({volume("C:\\", "ssd"), volume("D:\\", "hdd")}));
  Result<DefragOutcome> defragged = Fail("not run");
  // The defragmentation runs on its own thread, so the optimisation can start while it is
  // underway.
  std::thread defrag([&] { defragged = secure_defrag(app(), "C", through_instance()); });
  // Started once the instance runs: its first progress record is there.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Polls every 10 ms for up to 60 s; if the file never appears, the test goes on anyway.
  while (!data_file_exists(kDefragProgressFileName) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto optimized = optimize_disk(app(), "D", through_instance());
  defrag.join();

  ASSERT_TRUE(defragged.ok()) << defragged.error();
  EXPECT_EQ(defragged->drive, "C:");
  EXPECT_EQ(defragged->operation, "retrim");
  ASSERT_TRUE(optimized.ok()) << optimized.error();
  // The optimisation gets its own DiskOptResult for D:, not the defragmentation's outcome.
  EXPECT_EQ(*optimized, (DiskOptResult{"D:", "HDD", "The operation completed successfully."}));
  // D's optimisation comes after both calls for C in the log.
  EXPECT_EQ(tool_calls(),
            (std::vector<std::string>{"defrag C: /A /V", "defrag C: /L /H /V", "defrag D: /O /H"}));
}

TEST_F(SecureDefragTest, ADeclinedLaunchIsTheAnswerAndNothingIsRead) {
  // A leftover record from an earlier run is put in the progress file before the launch.
  write_data_file(kDefragProgressFileName,
                  R"({"phase":"analyze","drive":"C:","percent":1,"line":"old","done":false})");
  launcher.answer = Fail("the elevated action exited with code -1");
  EXPECT_EQ(testing::error_of(secure_defrag(app(), "C", launcher.elevation(false))),
            "the elevated action exited with code -1");
  EXPECT_EQ(launcher.calls(), std::vector<std::string>{"--elevated-securedefrag C:"});
  // With the launch declined, that old record must not appear as an event.
  EXPECT_TRUE(events(kDefragProgressEvent).empty()) << "an earlier run's progress is not shown";
}

TEST_F(SecureDefragTest, AnInvalidPayloadIsAuditedAsAFailureAndExitsWithOne) {
  // Runs the elevated entry point directly with "1", which is not a drive designator.
  auto run =
      platform::run_child(testing::sibling_program("zintrel"), {"--elevated-securedefrag", "1"});
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->exit_code, 1);
  // The restore-point entry comes before the failure, which names the raw payload; the process
  // exits with 1.
  EXPECT_EQ(audit_log(),
            (std::vector<std::string>{"restore-point system ok",
                                      "secure-defrag 1 failed: invalid drive designator: 1"}));
}

#endif

}  // namespace
}  // namespace zintrel
