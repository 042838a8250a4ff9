#include "handover/elevated_handover.h"

#include "common/utf.h"
#include "handover/handover_file.h"
#include "platform/files.h"

namespace zintrel {

Result<std::string> run_with_handover(host::AppHandle& app, const ElevatedLaunch& launch,
                                      const HandoverRun& run) {
  const HandoverLock claim = lock_handover_file(path_to_utf8(run.result_path.filename()));
  // A file left by an earlier run must never pass for this run's result or progress.
  remove_handover_file(run.result_path);
  if (run.progress) remove_handover_file(run.progress->path);
  // The instance leaves its files in this folder.
  if (auto made = platform::create_directories(run.result_path.parent_path()); !made.ok()) {
    return Fail(made.error().text());
  }

  Status launched = Ok();
  {
    std::optional<ProgressPoller> poller;
    if (run.progress) poller.emplace(app, *run.progress);
    launched = launch(run.action);
  }  // the poller is stopped and joined here
  if (!launched.ok()) return Fail(launched.error());

  auto text = read_handover_file(run.result_path);
  if (!text.ok()) return Fail(std::string(run.read_error_prefix) + text.error());
  remove_handover_file(run.result_path);
  if (run.progress) remove_handover_file(run.progress->path);
  return text;
}

}  // namespace zintrel
