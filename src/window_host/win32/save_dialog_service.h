// The native save dialog for back-end commands, which ask for it from a runtime worker (the
// tuning report's save): the dialog runs on the event-loop thread, owned by the request's window,
// while the worker waits. The application registers it as the managed state
// host::SaveDialogService.
#pragma once

#include <utility>

#include "host/save_dialog.h"
#include "window_host/win32/dialogs.h"

namespace zintrel::window_host::win32 {

class NativeSaveDialogService final : public host::SaveDialogService {
 public:
  explicit NativeSaveDialogService(DialogHost dialogs) : dialogs_(std::move(dialogs)) {}

  // Refused on the event-loop thread, whose wait would stop the loop the dialog runs on. The
  // proposed file name is filled in; the dialog opens in the folder it last showed.
  Result<host::SaveDialogAnswer> show_save_dialog(const host::SaveDialogRequest& request) override;

 private:
  DialogHost dialogs_;
};

}  // namespace zintrel::window_host::win32
