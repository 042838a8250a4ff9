#include "drives/disk_optimize.h"

#include "audit/audit_log.h"
#include "drives/drive_designator.h"
#include "drives/drive_list.h"
#include "handover/elevated_handover.h"
#include "handover/handover_file.h"
#include "paths/data_dir.h"
#include "platform/files.h"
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
  std::string media_type = drive_media_type(designator);
  auto output = system_tool_output("defrag", defrag_optimize_drive_arguments(designator));
  if (!output.ok()) return Fail("could not run defrag: " + output.error());
  if (output->exit_code != 0) {
    std::string detail = trimmed_output(output->stderr_bytes);
    if (detail.empty()) detail = trimmed_output(output->stdout_bytes);
    return Fail("defrag reported an error: " + detail);
  }
  return DiskOptResult{std::string(designator), std::move(media_type),
                       last_output_line(output->stdout_bytes).value_or("Optimization complete.")};
}

Result<std::filesystem::path> disk_opt_result_path(const host::AppHandle& app) {
  auto folder = app_data_dir(app);
  if (!folder.ok()) return Fail(std::move(folder).error());
  if (auto made = platform::create_directories(*folder); !made.ok()) {
    return Fail(made.error().text());
  }
  return *folder / kDiskOptResultFileName;
}

Status write_disk_opt_result(const std::filesystem::path& data_dir, const DiskOptResult& result) {
  auto text = write_json(serialize_disk_opt_result(result), JsonLayout::compact);
  if (!text.ok()) return Fail(text.error());
  return write_handover_file(data_dir / kDiskOptResultFileName, *text);
}

Result<DiskOptResult> optimize_disk(host::AppHandle& app, std::string_view drive,
                                    const ElevationAccess& elevation) {
  auto designator = parse_drive_designator(drive);
  if (!designator.ok()) return Fail(std::move(designator).error());
  if (elevation.is_elevated()) {
    auto result = optimize_drive(*designator);
    append_audit_entry("disk-optimize", *designator, result.ok(),
                       result.ok() ? std::nullopt : std::optional<std::string>(result.error()));
    return result;
  }
  // The path first: a result that could not be read back is not worth an elevated run.
  auto path = disk_opt_result_path(app);
  if (!path.ok()) return Fail(std::move(path).error());
  auto text = run_with_handover(app, elevation.launch,
                                {{"--elevated-diskopt", *designator}, *path, std::nullopt});
  if (!text.ok()) return Fail(std::move(text).error());
  return parse_handover_record(*text, deserialize_disk_opt_result);
}

ElevatedWorkOutcome run_elevated_diskopt(const ElevatedRunContext& context,
                                         const std::string& payload) {
  auto designator = parse_drive_designator(payload);
  if (!designator.ok()) return {Fail(std::move(designator).error()), {}};
  auto result = optimize_drive(*designator);
  if (!result.ok()) return {Fail(std::move(result).error()), {}};
  return {Ok(), [data_dir = context.data_dir, result = std::move(*result)] {
            return write_disk_opt_result(data_dir, result);
          }};
}

}  // namespace zintrel
