// The window application's side of one elevated run that leaves a result file: claim the file,
// clear what an earlier run left, forward live progress while the instance runs, then read the
// result back and delete the files.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_read.h"
#include "common/result.h"
#include "elevation/launch_elevated.h"
#include "handover/progress_poller.h"
#include "host/app_handle.h"

namespace zintrel {

using ElevatedLaunch = std::function<Status(const ElevatedAction&)>;

struct HandoverRun {
  ElevatedAction action;
  std::filesystem::path result_path;
  std::optional<ProgressFeed> progress;
  // Put before the read error of a result file that cannot be read.
  std::string_view read_error_prefix;
};

// In this order: takes the claim on the result file (waiting for another command of this
// process that uses it); removes a result and a progress file left from before; creates the
// result file's folder when missing (its failure is the system's text); starts the
// progress poller; launches the instance and waits; stops and joins the poller. A failed launch
// gives the launcher's text, and a result file that cannot be read its read error after the
// run's prefix, both files then left as they are. Otherwise deletes the result file, then the
// progress file, and gives the result text for the caller to parse. The claim is released on
// return.
[[nodiscard]] Result<std::string> run_with_handover(host::AppHandle& app,
                                                    const ElevatedLaunch& launch,
                                                    const HandoverRun& run);

// Parses a hand-over file's text as the record `deserialize` reads; the JSON reader's text on
// failure.
template <class T>
[[nodiscard]] Result<T> parse_handover_record(std::string_view text,
                                              JsonResult<T> (*deserialize)(const JsonValue&)) {
  JsonResult<JsonValue> value = parse_json(text);
  if (!value.ok()) return Fail(value.error().text());
  JsonResult<T> record = deserialize(*value);
  if (!record.ok()) return Fail(record.error().text());
  return std::move(*record);
}

}  // namespace zintrel
