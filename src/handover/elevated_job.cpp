/*
 * Turns a job's progress and result records into compact JSON and delivers them: progress either
 * over a file or as an event, both silently dropped when they fail, and the result over a file,
 * whose failure is reported.
 */
#include "handover/elevated_job.h"

#include "handover/handover_file.h"
#include "platform/files.h"

namespace zintrel {

void write_progress_record(const std::filesystem::path& path, const Json& record) {
  auto text = write_json(record, JsonLayout::compact);
  // A record that cannot be written is dropped because progress is only shown, and the job carries
  // on.
  if (text.ok()) (void)write_handover_file(path, *text);
}

void emit_progress_record(host::AppHandle& app, std::string_view event, const Json& record) {
  auto payload = write_json(record, JsonLayout::compact);
  if (payload.ok()) app.emit(event, std::move(*payload));
}

Status write_result_record(const std::filesystem::path& path, const Json& record) {
  auto text = write_json(record, JsonLayout::compact);
  if (!text.ok()) return Fail(text.error());
  // The folder is created first so the result can land in a data folder that does not exist yet;
  // if this fails, nothing is written.
  if (auto made = platform::create_directories(path.parent_path()); !made.ok()) {
    return Fail(made.error().text());
  }
  return write_handover_file(path, *text);
}

}  // namespace zintrel
