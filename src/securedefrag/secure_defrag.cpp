/*
 * Runs Windows defrag on one drive in two passes: an analysis, then either a defragmentation or a
 * retrim. Every printed line becomes a progress record for the caller's sink, and the lines are
 * collected into a DefragOutcome. run_secure_defrag calls run_defrag_phase once per pass. Each
 * phase spawns defrag with piped output and hands the pipe to read_defrag_lines, which sends each
 * record as soon as it reads the line. secure_defrag hands the job table kSecureDefragJob to
 * run_job, and the job's work reaches run_secure_defrag through defrag_designated_drive.
 */
#include "securedefrag/secure_defrag.h"

#include "drives/disk_optimize.h"
#include "drives/drive_designator.h"
#include "drives/drive_list.h"
#include "paths/data_dir.h"
#include "system_tools/tool_output.h"
#include "system_tools/tool_runner.h"

namespace zintrel {
namespace {

// The size handed to the segment reader for the defrag pipe.
constexpr std::size_t kOutputBufferSize = 8192;

}  // namespace

std::vector<std::string> defrag_analysis_arguments(std::string_view drive) {
  return {std::string(drive), "/A", "/V"};
}

std::vector<std::string> defrag_optimize_arguments(std::string_view drive,
                                                   std::string_view operation) {
  return {std::string(drive), operation == "retrim" ? "/L" : "/D", "/H", "/V"};
}

Result<std::vector<std::string>> read_defrag_lines(OutputSegmentReader& reader,
                                                   std::string_view drive, DefragPhase phase,
                                                   const DefragSink& sink) {
  std::vector<std::string> lines;
  std::string segment;
  for (;;) {
    segment.clear();
    // A count of zero marks the end of the pipe and is the only way the loop ends; a segment that
    // was read but trims to nothing is skipped instead.
    auto consumed = reader.read_output_segment(segment);
    if (!consumed.ok()) return Fail("could not read defrag output: " + consumed.error().text());
    if (*consumed == 0) return lines;
    std::string line = trimmed_output(segment);
    if (line.empty()) continue;
    // The record gets a copy of the line before the line is moved into the vector. done stays
    // false here; only the final record of run_secure_defrag sets it.
    sink({phase, std::string(drive), parse_defrag_percent(line), line, false});
    lines.push_back(std::move(line));
  }
}

Result<std::vector<std::string>> run_defrag_phase(std::string_view drive,
                                                  const std::vector<std::string>& arguments,
                                                  DefragPhase phase, const DefragSink& sink) {
  auto tool = spawn_system_tool("defrag", arguments,
                                {ToolStream::empty, ToolStream::piped, ToolStream::piped});
  if (!tool.ok()) return Fail("could not start defrag: " + tool.error());
  // A spawned tool without an open standard output would leave the reader nothing to read, so this
  // is checked before the reader is built on it.
  if (!tool->standard_output().is_open()) return Fail("defrag produced no output stream");
  OutputSegmentReader reader(pipe_source(tool->standard_output()), kOutputBufferSize, "\r\n");
  auto lines = read_defrag_lines(reader, drive, phase, sink);
  if (!lines.ok()) return lines;
  // The process is waited for only after its pipe reached its end, so defrag can never block on a
  // full pipe while this side waits.
  auto exit_code = tool->wait();
  if (!exit_code.ok()) return Fail("defrag did not exit cleanly: " + exit_code.error().text());
  if (*exit_code != 0) {
    // With no lines at all, the message ends right after ": ".
    return Fail("defrag reported an error: " + (lines->empty() ? std::string() : lines->back()));
  }
  return lines;
}

Result<DefragOutcome> run_secure_defrag(std::string_view drive, const DefragSink& sink) {
  if (auto valid = parse_drive_designator(drive); !valid.ok())
    return Fail(std::move(valid).error());
  std::string media_type = drive_media_type(drive);
  // Only an exact "HDD" chooses defrag; "SSD", "Unknown" or any other text gives retrim.
  std::string operation = media_type == "HDD" ? "defrag" : "retrim";

  auto analysis =
      run_defrag_phase(drive, defrag_analysis_arguments(drive), DefragPhase::analyze, sink);
  // A failed analysis returns before the optimize pass starts, so a drive is optimized only after
  // its analysis succeeded.
  if (!analysis.ok()) return Fail(std::move(analysis).error());
  auto optimized = run_defrag_phase(drive, defrag_optimize_arguments(drive, operation),
                                    DefragPhase::optimize, sink);
  if (!optimized.ok()) return Fail(std::move(optimized).error());

  // This is empty when the optimize pass printed no non-blank line. The final record then carries
  // an empty line, while the outcome's summary falls back to "Optimization complete.".
  const std::string last_line = optimized->empty() ? std::string() : optimized->back();
  // The final record says 100 and done whatever the last line said.
  sink({DefragPhase::optimize, std::string(drive), 100, last_line, true});
  return DefragOutcome{std::string(drive), std::move(media_type), std::move(operation),
                       last_line.empty() ? "Optimization complete." : last_line,
                       std::move(*analysis)};
}

namespace {

// The parsed payload already is the designator text, so it is returned unchanged.
std::string designator_text(const std::string& designator) { return designator; }

Result<DefragOutcome> defrag_designated_drive(const std::string& designator,
                                              const DefragSink& sink) {
  return run_secure_defrag(designator, sink);
}

// One table for both sides: the launcher and the elevated instance read the flag, the payload
// parser, the JSON formats, the result and progress files and the audit name from here. The result
// file name is the one disk optimisation uses.
constexpr ElevatedJob<std::string, DefragOutcome, DefragProgress> kSecureDefragJob{
    .flag = "--elevated-securedefrag",
    .parse_payload = parse_drive_designator,
    .payload_text = designator_text,
    .work = defrag_designated_drive,
    .serialize = serialize_defrag_outcome,
    .deserialize = deserialize_defrag_outcome,
    .result_file_name = kDiskOptResultFileName,
    .progress = JobProgress<DefragProgress>{kDefragProgressFileName, kDefragProgressEvent,
                                            serialize_defrag_progress, deserialize_defrag_progress},
    .audit = JobAudit{"secure-defrag"},
};

}  // namespace

Result<DefragOutcome> secure_defrag(host::AppHandle& app, std::string_view drive,
                                    const ElevationAccess& elevation) {
  // Resolved before the designator is parsed, so an unusable data folder is reported even for bad
  // input.
  auto data_dir = app_data_dir(app);
  if (!data_dir.ok()) return Fail(std::move(data_dir).error());
  auto designator = parse_drive_designator(drive);
  if (!designator.ok()) return Fail(std::move(designator).error());
  // run_job receives the normalised designator, not the raw input.
  return run_job(app, elevation, kSecureDefragJob, *designator);
}

ElevatedOperation secure_defrag_row() { return elevated_row(kSecureDefragJob); }

}  // namespace zintrel
