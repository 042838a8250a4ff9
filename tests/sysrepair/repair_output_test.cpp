// Reading DISM and SFC output, the verdicts, the job flow and the records of a repair.
#include "sysrepair/repair_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "sysrepair/system_repair.h"

namespace zintrel {
namespace {

// Hands out the output in reads of at most `size` bytes, as a pipe may.
OutputSource in_reads_of(std::string output, std::size_t size) {
  // The read offset lives in a shared_ptr, so every copy of the returned callable advances one
  // position while each keeps the captured output.
  auto at = std::make_shared<std::size_t>(0);
  return [output = std::move(output), size, at](char* buffer, std::size_t capacity) {
    // Each read takes the smallest of the chunk size, the caller's capacity and what is left. With
    // 10 bytes left and size 7, reads give 7, then 3, then 0 for every later read.
    const std::size_t n = std::min({size, capacity, output.size() - *at});
    output.copy(buffer, n, *at);
    *at += n;
    return SysResult<std::size_t>(n);
  };
}

// Gathers what a StepOutput publishes: each progress percent in the order reported, and the text
// tail once the output is read.
struct StepLines {
  std::vector<float> percents;
  std::string tail;
};

// Runs the whole output through a segment reader split at the step delimiters, fed in reads of
// read_size bytes. A small read_size moves the breaks between reads without changing what should
// come out.
StepLines read_step(std::string output, std::size_t read_size = 4096) {
  StepLines lines;
  StepOutput step([&](float percent) { lines.percents.push_back(percent); });
  OutputSegmentReader reader(in_reads_of(std::move(output), read_size), 4096,
                             kStepOutputDelimiters);
  EXPECT_TRUE(step.read_all(reader).ok());
  lines.tail = step.tail();
  return lines;
}

// Turns each byte into a UTF-16LE code unit by appending a zero byte, so "ab" becomes a,0,b,0.
// This is right only for ASCII input.
std::string utf16le(std::string_view text) {
  std::string bytes;
  for (const char c : text) bytes += {c, '\0'};
  return bytes;
}

// The percent is the number written directly before the last '%', with '.' or ',' as the decimal
// mark. "from 10% to 20%" gives 20. A trailing lone '%', no digits, or a second decimal mark gives
// nothing. 150 passes through, because clamping happens only when a step publishes.
TEST(ProgressPercentTest, TheRunBeforeTheLastPercentSign) {
  struct Case {
    std::string_view line;
    std::optional<float> percent;
  };
  const Case cases[] = {
      {"[==========                 12.5%                          ]", 12.5f},
      {"[==========================100.0%==========================]", 100.0f},
      {"Verification 45% complete.", 45.0f},
      {"12,5%", 12.5f},
      {"from 10% to 20%", 20.0f},
      {"150%", 150.0f},
      {"5.%", 5.0f},
      {"%", std::nullopt},
      {"% 12", std::nullopt},
      {"20% and then a lone %", std::nullopt},
      {"at .%", std::nullopt},
      {"at 1.2.3%", std::nullopt},
      {"no sign", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_progress_percent(c.line), c.percent) << c.line;
}

// SFC writes UTF-16LE and redraws its progress line with backspaces. The reader must publish 1, 45
// and 100 and keep only the other, non-blank lines in the tail. With reads of 7 bytes, odd-sized
// chunks split code units and lines, yet both read sizes must give the same result.
TEST(StepOutputTest, SfcInUtf16WithBackspacesGivesTheLinesOfItsText) {
  const std::string output = utf16le(
      "\r\nBeginning system scan.  This process will take some time.\r\n\r\n"
      "Beginning verification phase of system scan.\r\n"
      "Verification 1% complete.\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b"
      "Verification 45% complete.\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b"
      "Verification 100% complete.\r\n\r\n"
      "Windows Resource Protection did not find any integrity violations.\r\n");
  for (const std::size_t read_size : {std::size_t{4096}, std::size_t{7}}) {
    const StepLines lines = read_step(output, read_size);
    EXPECT_EQ(lines.percents, (std::vector<float>{1, 45, 100})) << read_size;
    EXPECT_EQ(lines.tail,
              "Beginning system scan.  This process will take some time.\n"
              "Beginning verification phase of system scan.\n"
              "Windows Resource Protection did not find any integrity violations.")
        << read_size;
  }
}

// DISM redraws its bar with bare carriage returns. The 150% bar is published as 100. Blank lines
// and bar lines stay out of the tail. Trailing spaces are trimmed while a leading tab survives.
// The final line counts even without a line break.
TEST(StepOutputTest, DismBarsPublishClampedAndTheLastLineNeedsNoBreak) {
  const StepLines lines = read_step(
      "Image Version: 10.0\r\n\r\n[==   4.0%   ] \r[=====  150%  ] \r\n\t tab kept \r\n"
      "No component store corruption detected.");
  EXPECT_EQ(lines.percents, (std::vector<float>{4, 100}));
  EXPECT_EQ(lines.tail,
            "Image Version: 10.0\n\t tab kept\nNo component store corruption detected.");
}

TEST(StepOutputTest, TheTailKeepsTheNewest40LinesOnly) {
  std::string output = "The component store is repairable.\r\n";
  for (int i = 1; i <= 40; ++i) output += "line " + std::to_string(i) + "\r\n";
  output += "at 50% now\r\n";
  const StepLines lines = read_step(output);
  EXPECT_EQ(lines.tail.substr(0, 7), "line 1\n");
  EXPECT_EQ(std::count(lines.tail.begin(), lines.tail.end(), '\n'), 39);
  EXPECT_EQ(classify_dism_output(lines.tail), std::nullopt) << "the phrase scrolled out";
}

// DISM phrases match regardless of case, and "could not be repaired" outranks "repairable". A
// generic success line yields no verdict. For SFC, the second argument is the status so far:
// "unable to fix" makes it unrepairable, while "successfully repaired" raises completed to
// repaired and leaves repairable unchanged.
TEST(ClassifyTest, DismPhrasesInOrderOfPrecedenceAndSfcOnTheStatusSoFar) {
  EXPECT_EQ(classify_dism_output("x\nThe Component Store Is Repairable."),
            RepairStatus::repairable);
  EXPECT_EQ(classify_dism_output("the component store is repairable\nit could not be repaired"),
            RepairStatus::unrepairable);
  EXPECT_EQ(classify_dism_output("The restore operation completed successfully."),
            RepairStatus::repaired);
  EXPECT_EQ(classify_dism_output("No component store corruption detected."), RepairStatus::healthy);
  EXPECT_EQ(classify_dism_output("The operation completed successfully."), std::nullopt);

  EXPECT_EQ(classify_sfc_output("... was UNABLE TO FIX some", RepairStatus::repaired),
            RepairStatus::unrepairable);
  EXPECT_EQ(classify_sfc_output("successfully repaired them", RepairStatus::completed),
            RepairStatus::repaired);
  EXPECT_EQ(classify_sfc_output("successfully repaired them", RepairStatus::repairable),
            RepairStatus::repairable);
  EXPECT_EQ(classify_sfc_output("did not find any integrity violations", RepairStatus::healthy),
            RepairStatus::healthy);
}

TEST(RepairFlowTest, EachJobStopsAndDecidesAsItsStepsSay) {
  struct Case {
    RepairJob job;
    // The tail and exit code each step gives, by step name.
    std::map<std::string, StepRun> runs;
    RepairStatus status;
    std::vector<std::string> steps_run;
  };
  const StepRun healthy{0, "No component store corruption detected."};
  // A check stops after the quick step when it already gives a verdict, and otherwise runs the
  // scan. A scan without a phrase ends as completed. A restore with a non-zero exit ends the
  // repair as unrepairable. An SFC run that finds no violations yields completed, not healthy, for
  // the system_files job.
  const Case cases[] = {
      {RepairJob::check,
       {{"quick", {0, "The component store is repairable."}}},
       RepairStatus::repairable,
       {"quick"}},
      {RepairJob::check,
       {{"quick", {0, "The component store cannot be repaired."}}},
       RepairStatus::unrepairable,
       {"quick"}},
      {RepairJob::check,
       {{"quick", healthy}, {"scan", healthy}},
       RepairStatus::healthy,
       {"quick", "scan"}},
      {RepairJob::check,
       {{"quick", healthy}, {"scan", {0, "done"}}},
       RepairStatus::completed,
       {"quick", "scan"}},
      {RepairJob::repair,
       {{"restore", {-2146498529, "Error: 0x800f081f"}}},
       RepairStatus::unrepairable,
       {"restore"}},
      {RepairJob::repair,
       {{"restore", {0, "The restore operation completed successfully."}},
        {"sfc", {0, "found corrupt files and successfully repaired them."}}},
       RepairStatus::repaired,
       {"restore", "sfc"}},
      {RepairJob::repair,
       {{"restore", {0, "The restore operation completed successfully."}},
        {"sfc", {0, "found corrupt files but was unable to fix some"}}},
       RepairStatus::unrepairable,
       {"restore", "sfc"}},
      {RepairJob::system_files,
       {{"sfc", {0, "did not find any integrity violations."}}},
       RepairStatus::completed,
       {"sfc"}},
      {RepairJob::component_cleanup,
       {{"cleanup", {0, "The operation completed successfully."}}},
       RepairStatus::completed,
       {"cleanup"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> totals;
    const auto outcome = run_repair_steps(
        c.job,
        [&](const RepairStep& step, std::uint32_t index, std::uint32_t total) -> Result<StepRun> {
          // Each call records its position as "index/total". Only the first entry is checked:
          // numbering starts at 1 and the total is the job's full step count, even when the job
          // stops early.
          totals.push_back(std::to_string(index) + "/" + std::to_string(total));
          return c.runs.at(std::string(step.name));
        });
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->status, c.status) << repair_job_word(c.job);
    std::vector<std::string> names;
    for (const StepOutcome& step : outcome->steps) names.push_back(step.step);
    EXPECT_EQ(names, c.steps_run) << repair_job_word(c.job);
    EXPECT_EQ(totals.front(), "1/" + std::to_string(repair_steps(c.job).size()));
  }
}

// The quick step succeeds first, but the scan's failure replaces the entire outcome with its
// error, so no step outcomes come back.
TEST(RepairFlowTest, AFailedStepFailsTheJobAndDropsWhatRanBefore) {
  const auto outcome =
      run_repair_steps(RepairJob::check,
                       [](const RepairStep& step, std::uint32_t, std::uint32_t) -> Result<StepRun> {
                         if (step.name == "scan")
                           return Fail("dism.exe did not exit cleanly: gone");
                         return StepRun{0, "No component store corruption detected."};
                       });
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), "dism.exe did not exit cleanly: gone");
}

// Job words match exactly, with case and spacing as written. The error repeats the input verbatim,
// even when it is empty.
TEST(RepairJobTest, OnlyTheFourWordsAsWritten) {
  EXPECT_EQ(parse_repair_job("system_files").value(), RepairJob::system_files);
  for (const char* word : {"Check", " check", "check ", "", "repair;"}) {
    const auto parsed = parse_repair_job(word);
    ASSERT_FALSE(parsed.ok()) << word;
    EXPECT_EQ(parsed.error(), std::string("unknown repair job: ") + word);
  }
  // The repair job runs DISM's restore, forced to English output, before sfc /scannow.
  EXPECT_EQ(repair_step_arguments(repair_steps(RepairJob::repair)[0]),
            (std::vector<std::string>{"/English", "/Online", "/Cleanup-Image", "/RestoreHealth"}));
  EXPECT_EQ(repair_step_arguments(repair_steps(RepairJob::repair)[1]),
            std::vector<std::string>{"/scannow"});
}

// Keys come out in field order. A zero percent keeps its decimal point, and a NaN percent is
// written as null.
TEST(RepairRecordsTest, WrittenCompactInKeyOrderAndReadBackStrictly) {
  const auto text = [](const Json& json) { return write_json(json, JsonLayout::compact).value(); };
  EXPECT_EQ(text(serialize_repair_progress({"scan", 2, 2, 12.3f})),
            R"({"step":"scan","step_index":2,"step_total":2,"percent":12.3})");
  EXPECT_EQ(text(serialize_repair_progress({"quick", 1, 2, 0.0f})),
            R"({"step":"quick","step_index":1,"step_total":2,"percent":0.0})");
  EXPECT_EQ(text(serialize_repair_progress({"quick", 1, 2, std::nanf("")})),
            R"({"step":"quick","step_index":1,"step_total":2,"percent":null})");
  EXPECT_EQ(text(serialize_repair_outcome({RepairStatus::completed, {}})),
            R"({"status":"completed","steps":[]})");
  const RepairOutcome outcome{RepairStatus::unrepairable, {{"restore", -2146498529, "a\nb"}}};
  EXPECT_EQ(
      text(serialize_repair_outcome(outcome)),
      R"({"status":"unrepairable","steps":[{"step":"restore","exit_code":-2146498529,"tail":"a\nb"}]})");
  // An outcome written and parsed back compares equal to the original, including an embedded line
  // break in the tail and a negative exit code.
  EXPECT_EQ(deserialize_repair_outcome(parse_json(text(serialize_repair_outcome(outcome))).value())
                .value(),
            outcome);

  // A status may also be read as an object holding one variant name with a null value. Variant
  // names are case-sensitive, and the error lists every accepted name.
  EXPECT_EQ(deserialize_repair_status(parse_json(R"({"repaired":null})").value()).value(),
            RepairStatus::repaired);
  EXPECT_EQ(deserialize_repair_status(parse_json(R"("Healthy")").value()).error().description,
            "unknown variant `Healthy`, expected one of `healthy`, `repairable`, `repaired`, "
            "`unrepairable`, `completed`");
  EXPECT_EQ(deserialize_repair_outcome(parse_json(R"({"steps":[]})").value()).error().description,
            "missing field `status`");
  // An integer percent in the input is read as the float 45.0.
  EXPECT_EQ(deserialize_repair_progress(
                parse_json(R"({"step":"sfc","step_index":1,"step_total":1,"percent":45})").value())
                .value(),
            (RepairProgress{"sfc", 1, 1, 45.0f}));
}

}  // namespace
}  // namespace zintrel
