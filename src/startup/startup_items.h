// The programs Windows starts when the user signs in: the values of the Run keys and the files
// of the Startup folders, each with its approval state (the StartupApproved value Windows'
// own startup manager keeps), and switching one on or off by writing that state. The entries
// themselves are never deleted or edited.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_write.h"
#include "common/result.h"
#include "elevation/elevated_action.h"
#include "elevation/elevation_access.h"
#include "platform/registry.h"

namespace zintrel {

inline constexpr char kStartupChangeFlag[] = "--elevated-startup";

// One row of the list.
struct StartupItem {
  std::string name;      // the Run value's name, or the file name of a Startup-folder entry
  std::string command;   // the Run value's data, or the folder entry's full path
  std::string scope;     // "HKCU" or "HKLM"
  std::string location;  // "run", "run32" (the machine's 32-bit Run key) or "folder"
  bool enabled = true;
  bool requires_admin = false;  // exactly when scope is "HKLM"
  bool orphaned = false;        // the Run command names a program file that is gone

  friend bool operator==(const StartupItem&, const StartupItem&) = default;
};

// {"name", "command", "scope", "location", "enabled", "requires_admin", "orphaned"}, in order.
Json serialize_startup_item(const StartupItem& item);

// Every item of the Run keys of (HKCU, run), (HKLM, run), (HKLM, run32) and the Startup folders
// of HKCU and HKLM, sorted stably by the fully lower-cased name in byte order. Whatever cannot
// be read is left out; never fails.
std::vector<StartupItem> list_startup_items();

// The rows of one Run key (location "run" or "run32"), in the order Windows enumerates them.
void list_run_key_items(std::string_view scope, std::string_view location,
                        std::vector<StartupItem>& items);
// The files of one Startup folder, "desktop.ini" and sub-folders left out.
void list_startup_folder_items(std::string_view scope, std::vector<StartupItem>& items);
// ProgramData for "HKLM", APPDATA for any other scope, joined with "Microsoft", "Windows",
// "Start Menu", "Programs" and "Startup"; nullopt when the variable is unset.
std::optional<std::filesystem::path> startup_folder_path(std::string_view scope);

// Whether the command names, by a path with a folder part, a program file that does not
// exist: the quoted text, or the text up to ".exe", with %variables% expanded. An unset
// variable, a bare file name or a command without ".exe" is not orphaned.
bool is_startup_command_orphaned(std::string_view command);

// The approval state: enabled unless the first byte of the StartupApproved value has its
// lowest bit set. A missing key or value, or one without data, is enabled.
bool read_startup_approved(std::string_view scope, std::string_view location,
                           std::string_view name);
// Writes the 12-byte approval value: 2 and eleven zero bytes to enable; 3, three zero bytes
// and the FILETIME of now in whole seconds to disable. Errors: "could not open the startup
// registry key: <cause>", "could not update the startup state: <cause>".
[[nodiscard]] Status write_startup_approved(std::string_view scope, std::string_view location,
                                            std::string_view name, bool enabled);
// The 12 bytes above for a change at `unix_seconds`.
std::vector<std::uint8_t> startup_approved_bytes(bool enabled, std::uint64_t unix_seconds);

// Switches one item. An HKLM item while not elevated goes to the elevated instance with the
// payload "<scope>|<location>|<1 or 0>|<name>" and answers the launcher's text; otherwise the
// state is written here with one "startup-change" audit entry. Error for a location other than
// run, run32 or folder: "unknown startup location: <location>".
[[nodiscard]] Status set_startup_enabled(std::string_view scope, std::string_view location,
                                         std::string_view name, bool enabled,
                                         const ElevationAccess& elevation = {});

// The elevated operation: parses the payload above (the name last, "|" allowed in it) and
// writes the state. Errors: "invalid startup payload", "invalid startup location" and those of
// write_startup_approved.
[[nodiscard]] Status change_startup_item_elevated(const std::string& payload);

// The elevated instance's row of `--elevated-startup`: change_startup_item_elevated, then the
// "startup-change" entry on the payload.
ElevatedOperation startup_change_row();

}  // namespace zintrel
