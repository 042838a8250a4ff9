#include "window_host/win32/save_dialog_service.h"

namespace zintrel::window_host::win32 {

Result<host::SaveDialogAnswer> NativeSaveDialogService::show_save_dialog(
    const host::SaveDialogRequest& request) {
  if (dialogs_.loop().is_current()) {
    return Fail("the save dialog cannot wait on the event-loop thread");
  }
  FileDialogOptions options;
  options.title = request.title;
  options.default_path = request.proposed_file_name;
  options.filters = request.filters;
  auto chosen = dialogs_.save_dialog(request.owner_window, options);
  if (!chosen.ok()) return Fail(chosen.error());
  return host::SaveDialogAnswer{*std::move(chosen)};
}

}  // namespace zintrel::window_host::win32
