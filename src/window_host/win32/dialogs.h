// Native message and file dialogs of the Windows host: message boxes with the kind's icon, and
// the shell's item dialogs for opening and saving files and picking folders.
//
// The run_* functions run on the calling thread, which must own `owner` (the event-loop thread),
// and wait in the system's modal loop, so the windows keep drawing while the user decides. A null
// owner shows the dialog without one. DialogHost carries them over from any thread.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"
#include "host/desktop.h"
#include "window_host/bridge/bridge.h"
#include "window_host/win32/loop_thread.h"

namespace zintrel::window_host::win32 {

// Shows the message with one OK button and returns when the user has answered it. Fails only
// when the dialog could not be shown.
[[nodiscard]] Status run_message_dialog(const host::MessageDialogOptions& settings, HWND owner);

// The chosen files, or with `options.directory` the chosen folders; empty when the user
// cancelled. `default_path` may name a folder (the dialog opens there), a file (its folder and
// its name are filled in) or only a file name.
[[nodiscard]] Result<std::vector<std::string>> run_open_dialog(const FileDialogOptions& options,
                                                               HWND owner);

// The chosen path; nothing when the user cancelled. Choosing a file that exists asks first
// whether to replace it. `default_path` is read as for run_open_dialog.
[[nodiscard]] Result<std::optional<std::string>> run_save_dialog(const FileDialogOptions& options,
                                                                 HWND owner);

// The dialogs as the host's operations ask for them, from any thread: each runs on the
// event-loop thread, owned by the window with the given label (without an owner when there is no
// such window).
class DialogHost {
 public:
  DialogHost(LoopThread loop, OwnerLookup owner_of)
      : loop_(std::move(loop)), owner_of_(std::move(owner_of)) {}

  // These wait for the user.
  [[nodiscard]] Result<std::vector<std::string>> open_dialog(
      std::string_view window, const FileDialogOptions& options) const;
  [[nodiscard]] Result<std::optional<std::string>> save_dialog(
      std::string_view window, const FileDialogOptions& options) const;
  [[nodiscard]] Status message_dialog(std::string_view window,
                                      const host::MessageDialogOptions& settings) const;

  // Hands the message to the event-loop thread and returns at once; it is owned by
  // `settings.parent_window` when set. A dialog that cannot be shown is dropped, as nobody waits
  // for it.
  void show_message_dialog(host::MessageDialogOptions settings) const;

  const LoopThread& loop() const { return loop_; }

 private:
  LoopThread loop_;
  OwnerLookup owner_of_;
};

}  // namespace zintrel::window_host::win32
