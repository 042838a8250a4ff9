/*
 * Stops and disables the WSearch service and restores it. Start types are read and set through sc
 * via run_service_control, while running states come from the service control manager via
 * query_search_service_state. The apply's read step records the start-type line and whether the
 * service was running, refusing paused or transitional states; its change step stops the service,
 * waits, disables it and verifies. The rollback turns the snapshot into a RestorePlan and carries
 * out these steps in order: set the type, start or stop, wait, optionally disable again, verify.
 * Waits take a ServiceWaitClock so tests can replace time; the overloads without one use the
 * system clock.
 */
#include "special_tweaks/windows_search_service.h"

#include <thread>

#include "common/lines.h"
#include "common/text.h"
#include "common/utf.h"
#include "platform/service_status.h"
#include "rollback/tweak_sequences.h"
#include "system_tools/tool_runner.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

constexpr char kSearchServiceId[] = "disable_windows_search_service";
constexpr char kServiceName[] = "WSearch";

constexpr int kServiceNotActive = 1062;
constexpr int kServiceAlreadyRunning = 1056;

// With these values the loop sleeps at most about 80 times (10 s / 125 ms) on the system clock, so
// it makes about 81 state queries.
constexpr auto kStateWaitLimit = std::chrono::seconds(10);
constexpr auto kStateWaitInterval = std::chrono::milliseconds(125);

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// What the rollback does for a recorded start type and running state.
struct RestorePlan {
  // The sc start-type name set before the service is started or stopped.
  std::string first_start_type;
  bool start = false;  // start and wait for running, else stop and wait for stopped
  // Only a disabled service that was running: it is started on demand start and disabled again.
  bool disable_afterwards = false;
};

// Examples: "AUTO_START (DELAYED)" with was_running unset gives {"delayed-auto", start};
// "DISABLED" with was_running true gives {"demand", start, disable afterwards}; "DISABLED" unset
// gives {"disabled", stop}.
RestorePlan restore_plan(const SnapshotEntry::Service& recorded) {
  const std::string& line = recorded.previous_start_type;
  if (contains(line, "AUTO_START")) {
    return {start_type_name(line), recorded.was_running.value_or(true), false};
  }
  if (contains(line, "DISABLED")) {
    // A service whose start type is disabled cannot be started, so it runs under demand first.
    if (recorded.was_running.value_or(false)) return {"demand", true, true};
    return {"disabled", false, false};
  }
  // Any line without AUTO_START or DISABLED, DEMAND_START included, is restored as demand.
  return {"demand", recorded.was_running.value_or(true), false};
}

Status set_start_type(const std::string& name) {
  // "start=" and the name are separate arguments, as sc expects.
  auto ran = run_service_control({"config", kServiceName, "start=", name});
  if (!ran.ok()) return Fail(std::move(ran).error());
  return Ok();
}

Status run_verb(const char* verb) {
  auto ran = run_service_control({verb, kServiceName});
  if (!ran.ok()) return Fail(std::move(ran).error());
  return Ok();
}

// The start type is set before the start, so a disabled service can run. Verification compares
// only start_type_name of both lines, not their exact text.
Status restore_service(const SnapshotEntry::Service& recorded, const ServiceWaitClock& clock) {
  const RestorePlan plan = restore_plan(recorded);
  if (auto set = set_start_type(plan.first_start_type); !set.ok()) return set;
  if (auto ran = run_verb(plan.start ? "start" : "stop"); !ran.ok()) return ran;
  const std::uint32_t wanted = plan.start ? platform::kServiceRunning : platform::kServiceStopped;
  if (auto waited = wait_for_search_service_state(wanted, clock); !waited.ok()) return waited;
  if (plan.disable_afterwards) {
    if (auto set = set_start_type("disabled"); !set.ok()) return set;
  }
  auto now = read_search_service_start_type();
  if (!now.ok()) return Fail(std::move(now).error());
  // "AUTO_START" against "AUTO_START (DELAYED)" fails here, because the names differ ("auto" and
  // "delayed-auto").
  if (start_type_name(*now) != start_type_name(recorded.previous_start_type)) {
    return Fail("the restored service startup configuration could not be verified");
  }
  return Ok();
}

}  // namespace

ServiceWaitClock system_service_wait_clock() {
  return {.now = [] { return std::chrono::steady_clock::now(); },
          .sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }};
}

Result<std::string> run_service_control(const std::vector<std::string>& arguments) {
  auto output = system_tool_output("sc", arguments);
  if (!output.ok()) return Fail("could not run sc: " + output.error());
  // An empty argument list gives an empty verb, so only exit code 0 counts as success.
  const std::string verb = arguments.empty() ? std::string() : arguments.front();
  const bool succeeded = output->exit_code == 0 ||
                         (verb == "stop" && output->exit_code == kServiceNotActive) ||
                         (verb == "start" && output->exit_code == kServiceAlreadyRunning);
  if (!succeeded) {
    // Both outputs are decoded with replacement and joined by a single space.
    return Fail("service command failed: " + utf8_lossy_per_sequence(output->stdout_bytes) + " " +
                utf8_lossy_per_sequence(output->stderr_bytes));
  }
  return utf8_lossy_per_sequence(output->stdout_bytes);
}

Result<std::string> read_search_service_start_type() {
  auto output = run_service_control({"qc", kServiceName});
  if (!output.ok()) return Fail(std::move(output).error());
  // The first line holding any marker wins; later lines are never looked at.
  for (const std::string_view line : split_lines(*output)) {
    if (contains(line, "AUTO_START") || contains(line, "DEMAND_START") ||
        contains(line, "DISABLED")) {
      return std::string(trim_ascii_whitespace(line));
    }
  }
  return Fail("could not read the service start type");
}

std::string start_type_name(std::string_view line) {
  // DELAYED matters only within an AUTO_START line.
  if (contains(line, "AUTO_START")) return contains(line, "DELAYED") ? "delayed-auto" : "auto";
  if (contains(line, "DISABLED")) return "disabled";
  return "demand";
}

Result<std::uint32_t> query_search_service_state() {
  auto state = platform::query_service_state(kServiceName);
  if (state.ok()) return *state;
  const platform::ServiceQueryError& failure = state.error();
  // query_status breaks out to the final return, which also covers any other step value.
  switch (failure.step) {
    case platform::ServiceQueryStep::connect_manager:
      return Fail("could not open the service manager: " + failure.error.text());
    case platform::ServiceQueryStep::open_service:
      return Fail("could not inspect Windows Search: " + failure.error.text());
    case platform::ServiceQueryStep::query_status: break;
  }
  return Fail("could not read Windows Search status: " + failure.error.text());
}

Status wait_for_search_service_state(std::uint32_t wanted, const ServiceWaitClock& clock) {
  // The deadline is fixed before the first query, so the state is always queried at least once,
  // even with a clock already past it.
  const auto deadline = clock.now() + kStateWaitLimit;
  for (;;) {
    auto state = query_search_service_state();
    if (!state.ok()) return Fail(std::move(state).error());
    if (*state == wanted) return Ok();
    if (clock.now() >= deadline) {
      return Fail(
          "Windows Search did not reach the requested state; the rollback snapshot was retained");
    }
    clock.sleep(kStateWaitInterval);
  }
}

Status wait_for_search_service_state(std::uint32_t wanted) {
  return wait_for_search_service_state(wanted, system_service_wait_clock());
}

TweakOutcome apply_disable_windows_search_service(const fs::path& store_path) {
  return apply_disable_windows_search_service(store_path, system_service_wait_clock());
}

TweakOutcome apply_disable_windows_search_service(const fs::path& store_path,
                                                  const ServiceWaitClock& clock) {
  const auto read_current = []() -> Result<SnapshotEntry> {
    auto start_type = read_search_service_start_type();
    if (!start_type.ok()) return Fail(std::move(start_type).error());
    auto state = query_search_service_state();
    if (!state.ok()) return Fail(std::move(state).error());
    // Only stopped or running reach the snapshot, so was_running is always set by this apply; the
    // rollback's value_or defaults cover snapshots without it.
    if (*state != platform::kServiceStopped && *state != platform::kServiceRunning) {
      return Fail(
          "Windows Search is paused or changing state; wait for it to settle before applying "
          "this tweak");
    }
    return SnapshotEntry(
        SnapshotEntry::Service{.name = kServiceName,
                               .previous_start_type = std::move(*start_type),
                               .was_running = *state == platform::kServiceRunning});
  };
  const auto change = [&clock]() -> Status {
    // The service stops and its stop is awaited before it is disabled; sc reports 1062 for an
    // already stopped service, and run_service_control counts that as success.
    if (auto stopped = run_verb("stop"); !stopped.ok()) return stopped;
    if (auto waited = wait_for_search_service_state(platform::kServiceStopped, clock);
        !waited.ok()) {
      return waited;
    }
    if (auto set = set_start_type("disabled"); !set.ok()) return set;
    auto now = read_search_service_start_type();
    if (!now.ok()) return Fail(std::move(now).error());
    // Only the derived name is checked, so any line that start_type_name maps to "disabled"
    // passes.
    if (start_type_name(*now) != "disabled") {
      return Fail("service startup configuration could not be verified");
    }
    return Ok();
  };
  return run_apply_sequence(store_path, kSearchServiceId, read_current, change);
}

TweakOutcome rollback_disable_windows_search_service(const fs::path& store_path,
                                                     std::string_view tweak_id) {
  // The caller's tweak_id selects the snapshot, not kSearchServiceId.
  return rollback_disable_windows_search_service(store_path, tweak_id, system_service_wait_clock());
}

TweakOutcome rollback_disable_windows_search_service(const fs::path& store_path,
                                                     std::string_view tweak_id,
                                                     const ServiceWaitClock& clock) {
  return run_rollback_sequence(
      store_path, tweak_id,
      restore_kind<SnapshotEntry::Service>("unexpected snapshot type for the service",
                                           [&clock](const SnapshotEntry::Service& recorded) {
                                             return restore_service(recorded, clock);
                                           }));
}

}  // namespace zintrel
