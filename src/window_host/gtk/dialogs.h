// Native message and file dialogs. Every function here runs on the event-loop thread; the
// waiting ones run a nested loop, so the windows keep drawing while the user decides.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "host/desktop.h"
#include "window_host/bridge/bridge.h"

namespace zintrel::window_host::gtk {

// Shows the message and returns at once; the dialog closes itself when answered.
void show_message_dialog_now(const host::MessageDialogOptions& settings, GtkWindow* parent);

// Shows the message and returns when the user has answered it.
void run_message_dialog(const host::MessageDialogOptions& settings, GtkWindow* parent);

// The chosen files or folders; empty when the user cancelled.
std::vector<std::string> run_open_dialog(const FileDialogOptions& options, GtkWindow* parent);

// The chosen path; nothing when the user cancelled.
std::optional<std::string> run_save_dialog(const FileDialogOptions& options, GtkWindow* parent);

}  // namespace zintrel::window_host::gtk
