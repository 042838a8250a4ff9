// The native save dialog for back-end commands, which ask for it from a runtime worker (the
// tuning report's save): the host's own save dialog, which runs on the event-loop thread while
// the worker waits. Each window host registers it as the managed state host::SaveDialogService.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/result.h"
#include "host/save_dialog.h"
#include "window_host/bridge/bridge.h"

namespace zintrel::window_host {

class HostSaveDialogService final : public host::SaveDialogService {
 public:
  // The host's save dialog (HostOperations::save_dialog), owned by the window labelled
  // `window`.
  using SaveDialog = std::function<Result<std::optional<std::string>>(
      std::string_view window, const FileDialogOptions& options)>;

  HostSaveDialogService(SaveDialog save, std::function<bool()> on_loop_thread)
      : save_(std::move(save)), on_loop_thread_(std::move(on_loop_thread)) {}

  // Refused on the event-loop thread, whose wait would stop the loop the dialog runs on. The
  // proposed file name is filled in; the dialog opens in the folder it last showed.
  Result<host::SaveDialogAnswer> show_save_dialog(const host::SaveDialogRequest& request) override;

 private:
  SaveDialog save_;
  std::function<bool()> on_loop_thread_;
};

}  // namespace zintrel::window_host
