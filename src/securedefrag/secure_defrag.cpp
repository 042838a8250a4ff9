#include "securedefrag/secure_defrag.h"

#include "audit/audit_log.h"
#include "drives/disk_optimize.h"
#include "drives/drive_designator.h"
#include "drives/drive_list.h"
#include "handover/elevated_handover.h"
#include "handover/handover_file.h"
#include "paths/data_dir.h"
#include "system_tools/tool_output.h"
#include "system_tools/tool_runner.h"

namespace zintrel {
namespace {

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
    auto consumed = reader.read_output_segment(segment);
    if (!consumed.ok()) return Fail("could not read defrag output: " + consumed.error().text());
    if (*consumed == 0) return lines;
    std::string line = trimmed_output(segment);
    if (line.empty()) continue;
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
  if (!tool->standard_output().is_open()) return Fail("defrag produced no output stream");
  OutputSegmentReader reader(pipe_source(tool->standard_output()), kOutputBufferSize, "\r\n");
  auto lines = read_defrag_lines(reader, drive, phase, sink);
  if (!lines.ok()) return lines;
  auto exit_code = tool->wait();
  if (!exit_code.ok()) return Fail("defrag did not exit cleanly: " + exit_code.error().text());
  if (*exit_code != 0) {
    return Fail("defrag reported an error: " + (lines->empty() ? std::string() : lines->back()));
  }
  return lines;
}

Result<DefragOutcome> run_secure_defrag(std::string_view drive, const DefragSink& sink) {
  if (auto valid = parse_drive_designator(drive); !valid.ok())
    return Fail(std::move(valid).error());
  std::string media_type = drive_media_type(drive);
  std::string operation = media_type == "HDD" ? "defrag" : "retrim";

  auto analysis =
      run_defrag_phase(drive, defrag_analysis_arguments(drive), DefragPhase::analyze, sink);
  if (!analysis.ok()) return Fail(std::move(analysis).error());
  auto optimized = run_defrag_phase(drive, defrag_optimize_arguments(drive, operation),
                                    DefragPhase::optimize, sink);
  if (!optimized.ok()) return Fail(std::move(optimized).error());

  const std::string last_line = optimized->empty() ? std::string() : optimized->back();
  // The final record says 100 and done whatever the last line said.
  sink({DefragPhase::optimize, std::string(drive), 100, last_line, true});
  return DefragOutcome{std::string(drive), std::move(media_type), std::move(operation),
                       last_line.empty() ? "Optimization complete." : last_line,
                       std::move(*analysis)};
}

Result<DefragOutcome> secure_defrag_elevated(std::string_view drive,
                                             const std::filesystem::path& progress_path) {
  return run_secure_defrag(drive, [&progress_path](const DefragProgress& progress) {
    write_defrag_progress(progress_path, progress);
  });
}

Result<DefragOutcome> secure_defrag_in_process(std::string_view drive, host::AppHandle& app) {
  return run_secure_defrag(drive, [&app](const DefragProgress& progress) {
    auto payload = write_json(serialize_defrag_progress(progress), JsonLayout::compact);
    if (payload.ok()) app.emit(kDefragProgressEvent, std::move(*payload));
  });
}

void write_defrag_progress(const std::filesystem::path& path, const DefragProgress& progress) {
  auto text = write_json(serialize_defrag_progress(progress), JsonLayout::compact);
  if (text.ok()) (void)write_handover_file(path, *text);
}

Status write_defrag_outcome(const std::filesystem::path& data_dir, const DefragOutcome& outcome) {
  auto text = write_json(serialize_defrag_outcome(outcome), JsonLayout::compact);
  if (!text.ok()) return Fail(text.error());
  return write_handover_file(data_dir / kDiskOptResultFileName, *text);
}

ProgressFeed defrag_progress_feed(const std::filesystem::path& path) {
  return {path, kDefragProgressEvent,
          progress_parser(deserialize_defrag_progress, serialize_defrag_progress)};
}

Result<DefragOutcome> secure_defrag(host::AppHandle& app, std::string_view drive,
                                    const ElevationAccess& elevation) {
  auto data_dir = app_data_dir(app);
  if (!data_dir.ok()) return Fail(std::move(data_dir).error());
  auto designator = parse_drive_designator(drive);
  if (!designator.ok()) return Fail(std::move(designator).error());
  if (elevation.is_elevated()) {
    auto outcome = secure_defrag_in_process(*designator, app);
    append_audit_entry("secure-defrag", *designator, outcome.ok(),
                       outcome.ok() ? std::nullopt : std::optional<std::string>(outcome.error()));
    return outcome;
  }
  auto result_path = disk_opt_result_path(app);
  if (!result_path.ok()) return Fail(std::move(result_path).error());
  auto text = run_with_handover(
      app, elevation.launch,
      {{"--elevated-securedefrag", *designator},
       *result_path,
       defrag_progress_feed(result_path->parent_path() / kDefragProgressFileName)});
  if (!text.ok()) return Fail(std::move(text).error());
  return parse_handover_record(*text, deserialize_defrag_outcome);
}

ElevatedWorkOutcome run_elevated_securedefrag(const ElevatedRunContext& context,
                                              const std::string& payload) {
  auto designator = parse_drive_designator(payload);
  if (!designator.ok()) return {Fail(std::move(designator).error()), {}};
  auto outcome = secure_defrag_elevated(*designator, context.data_dir / kDefragProgressFileName);
  if (!outcome.ok()) return {Fail(std::move(outcome).error()), {}};
  return {Ok(), [data_dir = context.data_dir, outcome = std::move(*outcome)] {
            return write_defrag_outcome(data_dir, outcome);
          }};
}

}  // namespace zintrel
