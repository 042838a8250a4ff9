/*
 * Runs the Windows defrag tool on one drive. optimize_disk validates the drive and passes the
 * designator to run_job with kDiskOptimizeJob, which names the flag, payload parser, work, result
 * file serialisers and audit name that the elevated path needs; optimize_drive is the work itself.
 */
#include "drives/disk_optimize.h"

#include "drives/drive_designator.h"
#include "drives/drive_list.h"
#include "handover/elevated_job.h"
#include "system_tools/tool_output.h"
#include "system_tools/tool_runner.h"

namespace zintrel {

Json serialize_disk_opt_result(const DiskOptResult& result) {
  Json out = Json::object();
  out["drive"] = result.drive;
  out["media_type"] = result.media_type;
  out["summary"] = result.summary;
  return out;
}

JsonResult<DiskOptResult> deserialize_disk_opt_result(const JsonValue& value) {
  auto reader =
      JsonObjectReader::open(value, "struct DiskOptResult", {"drive", "media_type", "summary"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  // Stops at the first failure, so the error names the first bad key in the order drive,
  // media_type, summary.
  auto drive = reader->required_string("drive");
  if (!drive.ok()) return Fail(std::move(drive).error());
  auto media_type = reader->required_string("media_type");
  if (!media_type.ok()) return Fail(std::move(media_type).error());
  auto summary = reader->required_string("summary");
  if (!summary.ok()) return Fail(std::move(summary).error());
  return DiskOptResult{std::move(*drive), std::move(*media_type), std::move(*summary)};
}

std::vector<std::string> defrag_optimize_drive_arguments(std::string_view designator) {
  return {std::string(designator), "/O", "/H"};
}

Result<DiskOptResult> optimize_drive(std::string_view designator) {
  // Read before defrag runs, by listing every drive afresh.
  std::string media_type = drive_media_type(designator);
  auto output = system_tool_output("defrag", defrag_optimize_drive_arguments(designator));
  if (!output.ok()) return Fail("could not run defrag: " + output.error());
  if (output->exit_code != 0) {
    std::string detail = trimmed_output(output->stderr_bytes);
    // When defrag writes nothing to standard error, its normal output gives the detail instead.
    if (detail.empty()) detail = trimmed_output(output->stdout_bytes);
    return Fail("defrag reported an error: " + detail);
  }
  return DiskOptResult{std::string(designator), std::move(media_type),
                       last_output_line(output->stdout_bytes).value_or("Optimization complete.")};
}

namespace {

std::string designator_text(const std::string& designator) { return designator; }

// The job has no progress to report, so the sink is ignored.
Result<DiskOptResult> optimize_designated_drive(const std::string& designator,
                                                const ProgressSink<NoProgress>&) {
  return optimize_drive(designator);
}

// Both sides read this one row, run_job in the launching process and elevated_row in the instance,
// so the flag, parser and serialisers match.
constexpr ElevatedJob<std::string, DiskOptResult> kDiskOptimizeJob{
    .flag = "--elevated-diskopt",
    .parse_payload = parse_drive_designator,
    .payload_text = designator_text,
    .work = optimize_designated_drive,
    .serialize = serialize_disk_opt_result,
    .deserialize = deserialize_disk_opt_result,
    .result_file_name = kDiskOptResultFileName,
    .progress = std::nullopt,
    .audit = JobAudit{"disk-optimize"},
};

}  // namespace

Result<DiskOptResult> optimize_disk(host::AppHandle& app, std::string_view drive,
                                    const ElevationAccess& elevation) {
  auto designator = parse_drive_designator(drive);
  // An invalid drive fails here, before any prompt.
  if (!designator.ok()) return Fail(std::move(designator).error());
  return run_job(app, elevation, kDiskOptimizeJob, *designator);
}

ElevatedOperation disk_optimize_row() { return elevated_row(kDiskOptimizeJob); }

}  // namespace zintrel
