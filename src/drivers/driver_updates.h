// Driver updates through Windows Update: the search for the driver updates the Microsoft Update
// service offers, and their installation by title. Both drive the Windows Update Agent through
// PowerShell. Installing needs administrator rights: without them it runs in the elevated
// instance (--elevated-driverupdate), which hands its outcome back in
// driver-update-outcome.json of the data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_read.h"
#include "common/json_write.h"
#include "common/result.h"
#include "elevation/elevated_action.h"
#include "elevation/elevation_access.h"
#include "host/app_handle.h"

namespace zintrel {

inline constexpr char kDriverUpdateOutcomeFileName[] = "driver-update-outcome.json";

struct DriverUpdate {
  std::string title;              // trimmed
  std::optional<double> size_mb;  // written as null when absent or not finite
};

struct DriverUpdateSearch {
  std::vector<DriverUpdate> updates;  // in Windows Update's order
  std::optional<std::string> error;
};

struct InstallOutcome {
  std::uint64_t installed = 0;  // result code 2
  std::uint64_t failed = 0;     // requested titles not installed
  bool reboot_required = false;

  friend bool operator==(const InstallOutcome&, const InstallOutcome&) = default;
};

// PowerShell with the script through the tool runner: its trimmed standard output when that is
// not empty or the exit code is 0, else its trimmed standard error (possibly empty) as the
// error. Fails with "could not run PowerShell: <cause>" when it cannot start.
[[nodiscard]] Result<std::string> run_windows_update_script(const std::string& script);

// The search script, and the install script carrying the titles as Base64 of their compact JSON
// array, so that no title can change what the script does.
std::string driver_update_search_script();
std::string driver_install_script(const std::vector<std::string>& titles);

// The titles as the elevated operation's payload: padded Base64 of their compact JSON array.
std::string driver_update_payload(const std::vector<std::string>& titles);

// One element of the search's `updates`: nullopt unless `title` is a string.
std::optional<DriverUpdate> driver_update_from_json(const JsonValue& element);

// What the search answers for the script's outcome. Never fails: a failed run, an empty output
// ("Windows Update returned nothing") and output that is not JSON ("unexpected update data:
// <cause>") give no updates and the text as `error`.
DriverUpdateSearch driver_update_search_from_output(const Result<std::string>& output);

// Searches Windows Update for driver updates that are not installed. Never fails.
DriverUpdateSearch search_driver_updates();

// Reads the install script's output for `distinct_titles` requested titles. Errors:
// "unexpected driver install result: <cause>" and "driver install result exceeds the requested
// update count". `failed` counts the requested titles not installed.
[[nodiscard]] Result<InstallOutcome> parse_install_result(std::string_view output,
                                                          std::uint64_t distinct_titles);

// Installs where the rights are: an empty list answers all zeros at once; otherwise the install
// script runs and its output is read.
[[nodiscard]] Result<InstallOutcome> install_updates_by_title(
    const std::vector<std::string>& titles);

// The command's body. Elevated, installs here (no restore point, no audit entry). Otherwise an
// empty list answers all zeros without a prompt; else, holding this process's claim on the
// hand-over file from before the launch until it was read and deleted (so a second install
// waits for the first), it removes a stale outcome file, creates the data folder when missing,
// runs the elevated instance, reads the file, deletes it and parses it. Errors: "could not
// resolve the app data folder: <cause>", the system's text when the folder cannot be created,
// the launcher's text, "the elevated install left no result: <cause>", "unreadable install
// result: <cause>".
[[nodiscard]] Result<InstallOutcome> install_driver_updates(host::AppHandle& app,
                                                            const std::vector<std::string>& titles,
                                                            const ElevationAccess& elevation = {});

// The titles of the elevated operation's payload. Errors: "unreadable driver update payload: ",
// "driver update payload not utf-8: ", "driver update payload not json: ", each with the cause.
[[nodiscard]] Result<std::vector<std::string>> parse_driver_update_payload(
    std::string_view payload);

// The elevated operation's work: decodes the payload, installs, and writes the outcome file
// into `data_dir` (created when missing) as a new file, never through a link standing at its
// name. Writes nothing when the installation fails.
[[nodiscard]] Status install_driver_updates_elevated(const std::filesystem::path& data_dir,
                                                     const std::string& payload);

// The elevated instance's row of `--elevated-driverupdate`: install_driver_updates_elevated in
// the data folder, with the "driver-update" entry on "windows-update" between the install and
// the outcome file.
ElevatedOperation driver_update_row();

// Compact JSON forms, keys in record order.
Json serialize_driver_update_search(const DriverUpdateSearch& search);
Json serialize_install_outcome(const InstallOutcome& outcome);

// The hand-over file's record, all three keys required: as a value and as the file's text.
[[nodiscard]] JsonResult<InstallOutcome> deserialize_install_outcome(const JsonValue& value);
[[nodiscard]] JsonResult<InstallOutcome> parse_install_outcome(std::string_view text);

}  // namespace zintrel
