// The tweak `disable_windows_search_service`: stops the Windows Search indexing service
// ("WSearch") and disables it; its rollback puts back the recorded start type and running state.
//
// Start types are read and changed with sc; the running state comes from the service control
// manager. The rollback store stays locked for the whole apply or rollback, every sc run and
// state wait included; the wait blocks the calling thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "rollback/tweak_sequences.h"

namespace zintrel {

// How the state wait tells time and passes it. The system's clock unless a test gives its own.
struct ServiceWaitClock {
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<void(std::chrono::milliseconds)> sleep;
};

// steady_clock and a sleep of the calling thread.
ServiceWaitClock system_service_wait_clock();

// Runs sc with exactly `arguments` and gives its standard output (UTF-8, each invalid sequence
// replaced, untrimmed). Success is exit code 0, or 1062 for "stop" (the service was not
// running), or 1056 for "start" (it was already running). Errors: "could not run sc: <error>"
// when the tool cannot be started; "service command failed: <standard output> <standard error>"
// for any other exit code.
[[nodiscard]] Result<std::string> run_service_control(const std::vector<std::string>& arguments);

// The start-type line of "sc qc WSearch": its first line holding "AUTO_START", "DEMAND_START" or
// "DISABLED", trimmed at both ends. Errors: those of run_service_control, and "could not read the
// service start type" when no line holds a marker.
[[nodiscard]] Result<std::string> read_search_service_start_type();

// The sc name of a start-type line: "delayed-auto" (AUTO_START and DELAYED), "auto",
// "disabled" or else "demand".
std::string start_type_name(std::string_view line);

// The current state of WSearch (platform/service_status.h numbers them). Errors: "could not open
// the service manager: ", "could not inspect Windows Search: " or "could not read Windows Search
// status: ", each followed by the system error.
[[nodiscard]] Result<std::uint32_t> query_search_service_state();

// Waits for WSearch to be stopped or running (`wanted` is kServiceStopped or kServiceRunning),
// asking every 125 ms for up to 10 s. Errors: the query's, at once; "Windows Search did not reach
// the requested state; the rollback snapshot was retained" when time is up.
[[nodiscard]] Status wait_for_search_service_state(std::uint32_t wanted,
                                                   const ServiceWaitClock& clock);
[[nodiscard]] Status wait_for_search_service_state(std::uint32_t wanted);

// Refuses a service that is paused or changing state before recording anything ("Windows Search
// is paused or changing state; wait for it to settle before applying this tweak"); otherwise
// records the start-type line and whether it was running, stops it, waits for it to stop,
// disables it and checks that sc now reports it disabled ("service startup configuration could
// not be verified"). A failure after the snapshot was saved leaves the tweak applied. An id that
// already has a snapshot for WSearch keeps it, and the change is made again.
[[nodiscard]] TweakOutcome apply_disable_windows_search_service(
    const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome apply_disable_windows_search_service(
    const std::filesystem::path& store_path, const ServiceWaitClock& clock);

// Restores the snapshot saved under `tweak_id`: sets the recorded start type (demand first for
// a disabled service that was running, which is disabled again once it runs), starts or stops
// the service and waits for it, then checks that sc reports the recorded start type ("the
// restored service startup configuration could not be verified"). A snapshot without
// `was_running` brings a disabled service back stopped and any other running. A snapshot of
// another kind fails with "unexpected snapshot type for the service". The first failed step
// ends the rollback and keeps the snapshot.
[[nodiscard]] TweakOutcome rollback_disable_windows_search_service(
    const std::filesystem::path& store_path, std::string_view tweak_id);
[[nodiscard]] TweakOutcome rollback_disable_windows_search_service(
    const std::filesystem::path& store_path, std::string_view tweak_id,
    const ServiceWaitClock& clock);

}  // namespace zintrel
