// An elevated job: work that needs administrator rights and answers with a record. The window
// application runs it in its own process when that has the rights; otherwise it launches the
// elevated instance with the job's flag and payload, and the instance runs the same work,
// rewrites a progress file for every progress record and leaves the record in a result file,
// which the window application reads back. One description names every piece of that round
// trip, so that a job states its flag, payload, work, records and files once, and both sides
// follow the same order.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "audit/audit_log.h"
#include "common/json.h"
#include "common/json_read.h"
#include "common/result.h"
#include "elevation/elevated_action.h"
#include "elevation/elevation_access.h"
#include "handover/elevated_handover.h"
#include "handover/progress_poller.h"
#include "host/app_handle.h"
#include "paths/data_dir.h"

namespace zintrel {

// Where a job's progress records go while it runs: the progress file or the pages.
template <class Progress>
using ProgressSink = std::function<void(const Progress&)>;

// The progress record of a job that reports none; nothing is ever sent through its sink.
struct NoProgress {};

// How a job's progress reaches the pages: as the event, each record as compact JSON. Across the
// elevation boundary the instance rewrites the progress file with each record, and a poller of
// the window application turns each new content that reads as a record into the same event.
template <class Progress>
struct JobProgress {
  std::string_view file_name;  // "defrag_progress.json", in the data folder
  std::string_view event;      // "secure-defrag-progress"
  Json (*serialize)(const Progress&);
  JsonResult<Progress> (*deserialize)(const JsonValue&);
};

// The audit entry of one run: success, or failure with the error as the detail.
struct JobAudit {
  std::string_view action;                 // "disk-optimize"
  std::optional<std::string_view> target;  // nullopt: the payload text
  // Whether a run in the window application's own process appends the entry too; the instance
  // always does.
  bool in_process = true;
};

// Everything about one job. The function members are plain functions: a job holds no state, so
// a description can be a constant of the feature that owns the job.
template <class Payload, class Record, class Progress = NoProgress>
struct ElevatedJob {
  std::string_view flag;  // the instance's first argument, "--elevated-" and the job's name
  // The instance's reading of its payload argument; its error fails the run before any work.
  Result<Payload> (*parse_payload)(std::string_view text);
  // The payload argument the window application launches the instance with; parse_payload reads
  // it back as the same payload.
  std::string (*payload_text)(const Payload& payload);
  // The work itself, run where the rights are.
  Result<Record> (*work)(const Payload& payload, const ProgressSink<Progress>& progress);
  // The record's JSON forms; the result file holds the compact one.
  Json (*serialize)(const Record& record);
  JsonResult<Record> (*deserialize)(const JsonValue& value);
  std::string_view result_file_name;  // "last_diskopt_result.json", in the data folder
  std::optional<JobProgress<Progress>> progress;
  std::optional<JobAudit> audit;
  // Put before the read error of a result file that cannot be read, and before the JSON reader's
  // text of one that is not a record ("the elevated install left no result: ").
  std::string_view read_error_prefix;
  std::string_view parse_error_prefix;
};

// Writes `record` as compact JSON over the file at `path`, never through a link planted there.
// Drops the record when that fails: progress is only shown, and the work goes on.
void write_progress_record(const std::filesystem::path& path, const Json& record);

// Emits `record` as compact JSON as `event`; a record that cannot be written is dropped.
void emit_progress_record(host::AppHandle& app, std::string_view event, const Json& record);

// Writes `record` as compact JSON over the file at `path`, its folder created when missing, never
// through a link planted at the name. Gives the JSON writer's or the system's text on failure.
[[nodiscard]] Status write_result_record(const std::filesystem::path& path, const Json& record);

// The sink that rewrites the progress file at `path` with each record (the instance's).
template <class Progress>
ProgressSink<Progress> progress_to_file(std::filesystem::path path,
                                        Json (*serialize)(const Progress&)) {
  return [path = std::move(path), serialize](const Progress& progress) {
    write_progress_record(path, serialize(progress));
  };
}

// The sink that emits each record as `event` (a run in the window application's process).
template <class Progress>
ProgressSink<Progress> progress_to_event(host::AppHandle& app, std::string_view event,
                                         Json (*serialize)(const Progress&)) {
  return [&app, event = std::string(event), serialize](const Progress& progress) {
    emit_progress_record(app, event, serialize(progress));
  };
}

// The window application's call: runs the job where the rights are.
//
// With the rights (`elevation.is_elevated()`): the work in this process, its progress emitted
// as the job's event, then the audit entry when the job appends one in process; the work's
// answer is the answer.
//
// Without them: resolves the data folder (its error is the answer, and nothing is launched),
// then runs one elevated instance `<flag> <payload text>` through run_with_handover, with the
// result file and, for a job with progress, the poller of its progress file; the record read
// back is the answer. A failed launch gives the launcher's text, a result file that cannot be
// read its read error, one that is not a record the JSON reader's text, the last two after the
// job's prefixes. Two runs of jobs that share a result file take turns (see
// lock_handover_file), so that each reads its own record.
template <class Payload, class Record, class Progress>
[[nodiscard]] Result<Record> run_job(host::AppHandle& app, const ElevationAccess& elevation,
                                     const ElevatedJob<Payload, Record, Progress>& job,
                                     const Payload& payload);

// The instance's side of one run, in the data folder `data_dir`: the payload parsed, then the
// work with each progress record written over the job's progress file there; on success the
// step that writes the record over the result file there (write_result_record). A failed parse
// or work gives its text and no step, and nothing is written then but progress.
template <class Payload, class Record, class Progress>
ElevatedWorkOutcome run_job_elevated(const ElevatedJob<Payload, Record, Progress>& job,
                                     const std::filesystem::path& data_dir,
                                     std::string_view payload);

// The job's row of the elevated instance's table: its flag, its audit entry, and
// run_job_elevated in the instance's data folder. run_elevated_operation then appends the entry
// after the work and writes the result file after the entry.
template <class Payload, class Record, class Progress>
ElevatedOperation elevated_row(const ElevatedJob<Payload, Record, Progress>& job);

// ---------------------------------------------------------------------------------------------
// Implementation.

template <class Payload, class Record, class Progress>
Result<Record> run_job(host::AppHandle& app, const ElevationAccess& elevation,
                       const ElevatedJob<Payload, Record, Progress>& job, const Payload& payload) {
  if (elevation.is_elevated()) {
    const ProgressSink<Progress> sink =
        job.progress ? progress_to_event(app, job.progress->event, job.progress->serialize)
                     : ProgressSink<Progress>([](const Progress&) {});
    Result<Record> record = job.work(payload, sink);
    if (job.audit && job.audit->in_process) {
      const std::string target =
          job.audit->target ? std::string(*job.audit->target) : job.payload_text(payload);
      append_audit_entry(std::string(job.audit->action), target,
                         record.ok() ? Ok() : Status(Fail(record.error())));
    }
    return record;
  }

  auto folder = app_data_dir(app);
  if (!folder.ok()) return Fail(std::move(folder).error());
  std::optional<ProgressFeed> feed;
  if (job.progress) {
    feed = ProgressFeed{*folder / job.progress->file_name, std::string(job.progress->event),
                        progress_parser(job.progress->deserialize, job.progress->serialize)};
  }
  auto text = run_with_handover(app, elevation.launch,
                                {{std::string(job.flag), job.payload_text(payload)},
                                 *folder / job.result_file_name,
                                 std::move(feed),
                                 job.read_error_prefix});
  if (!text.ok()) return Fail(std::move(text).error());
  Result<Record> record = parse_handover_record(*text, job.deserialize);
  if (!record.ok()) return Fail(std::string(job.parse_error_prefix) + record.error());
  return record;
}

template <class Payload, class Record, class Progress>
ElevatedWorkOutcome run_job_elevated(const ElevatedJob<Payload, Record, Progress>& job,
                                     const std::filesystem::path& data_dir,
                                     std::string_view payload) {
  Result<Payload> parsed = job.parse_payload(payload);
  if (!parsed.ok()) return {Fail(std::move(parsed).error()), {}};
  const ProgressSink<Progress> sink =
      job.progress ? progress_to_file(data_dir / job.progress->file_name, job.progress->serialize)
                   : ProgressSink<Progress>([](const Progress&) {});
  Result<Record> record = job.work(*parsed, sink);
  if (!record.ok()) return {Fail(std::move(record).error()), {}};
  return {Ok(),
          [path = data_dir / job.result_file_name, serialize = job.serialize,
           record = std::move(*record)] { return write_result_record(path, serialize(record)); }};
}

template <class Payload, class Record, class Progress>
ElevatedOperation elevated_row(const ElevatedJob<Payload, Record, Progress>& job) {
  return {job.flag, job.audit ? std::optional<std::string_view>(job.audit->action) : std::nullopt,
          job.audit ? job.audit->target : std::nullopt,
          [job](const ElevatedRunContext& context, const std::string& payload) {
            return run_job_elevated(job, context.data_dir, payload);
          }};
}

}  // namespace zintrel
