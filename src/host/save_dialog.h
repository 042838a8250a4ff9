// The desktop host's native "save file" dialog, as a back-end command asks for it from a worker
// thread. Each window host registers its implementation as a managed state
// (`app.states().get<host::SaveDialogService>()`); a build without windows registers none, and
// a command that needs the dialog then answers an error text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace zintrel::host {

// One file-type filter of the dialog, e.g. {"Markdown", {"md"}}. Extensions carry no dot.
struct SaveDialogFilter {
  std::string name;
  std::vector<std::string> extensions;
  friend bool operator==(const SaveDialogFilter&, const SaveDialogFilter&) = default;
};

// What the dialog shows. Every text is UTF-8.
struct SaveDialogRequest {
  std::string title;
  std::vector<SaveDialogFilter> filters;
  std::string proposed_file_name;  // the name pre-filled in the dialog, without a folder
  // The window that owns the dialog ("main"); the host shows it without an owner when that
  // window does not exist.
  std::string owner_window = "main";
  friend bool operator==(const SaveDialogRequest&, const SaveDialogRequest&) = default;
};

// What the user chose: the location as the host's dialog reports it, either a local path or a
// URL (for example "file:///home/u/report.md"), exactly as given. Empty when the user
// cancelled.
struct SaveDialogAnswer {
  std::optional<std::string> location;
  bool cancelled() const { return !location.has_value(); }
  friend bool operator==(const SaveDialogAnswer&, const SaveDialogAnswer&) = default;
};

class SaveDialogService {
 public:
  virtual ~SaveDialogService() = default;
  // Shows the dialog and blocks the calling thread until it closes. Must be callable from any
  // thread but the host's event-loop thread. Fails only when the dialog could not be shown.
  [[nodiscard]] virtual Result<SaveDialogAnswer> show_save_dialog(
      const SaveDialogRequest& request) = 0;
};

}  // namespace zintrel::host
