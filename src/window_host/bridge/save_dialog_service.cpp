#include "window_host/bridge/save_dialog_service.h"

namespace zintrel::window_host {

Result<host::SaveDialogAnswer> HostSaveDialogService::show_save_dialog(
    const host::SaveDialogRequest& request) {
  if (on_loop_thread_()) return Fail("the save dialog cannot wait on the event-loop thread");
  FileDialogOptions options;
  options.title = request.title;
  options.default_path = request.proposed_file_name;
  options.filters = request.filters;
  auto chosen = save_(request.owner_window, options);
  if (!chosen.ok()) return Fail(chosen.error());
  return host::SaveDialogAnswer{*std::move(chosen)};
}

}  // namespace zintrel::window_host
