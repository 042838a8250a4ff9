/*
 * Applies the gaming preset while a registered game runs and restores it afterwards. Each cycle of
 * GameSessionWatcher loads the list under the lock and refreshes the process table. On the first
 * cycle with processes, it takes over a preset whose owning run is gone. It then picks the running
 * game and hands everything to step_game_session, which moves SessionState between Idle, Active
 * and RestorePending. Applying and restoring use the rollback store directly when elevated, else
 * an elevated relaunch with a session flag and the owner token; the store's owner is then read to
 * learn the outcome. A failed step makes the watcher wait kBackOff.
 */
#include "game_sessions/game_session_watcher.h"

#include <algorithm>
#include <charconv>
#include <thread>

#include "common/data_files.h"
#include "common/json.h"
#include "crash/panic.h"
#include "game_sessions/exe_path.h"
#include "paths/data_dir.h"
#include "platform/process.h"
#include "platform/standard_streams.h"
#include "platform/threads.h"
#include "rollback/rollback_store.h"
#include "special_tweaks/gaming_preset.h"
#include "sysmon/system_monitor.h"

namespace zintrel::game_sessions {
namespace fs = std::filesystem;
namespace {

constexpr char kTurboGaming[] = "turbo_gaming";
constexpr char kSessionApplyFlag[] = "--elevated-session-apply";
constexpr char kSessionRollbackFlag[] = "--elevated-session-rollback";
constexpr std::string_view kRestoreStillPending = "the game-session restore is still pending";

GameSessionEvent ended_event() { return {false, std::nullopt, 0}; }

// Only a full match counts: "12x", "" and a value out of Number's range all give nullopt.
template <class Number>
std::optional<Number> number_of(std::string_view digits) {
  Number value{};
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Whether the preset is applied under `token` now (true), was not applied (false), or an error.
Result<bool> apply_session_preset(const fs::path& store_path, const SessionOwnerToken& token,
                                  const SessionServices& services) {
  if (auto valid = parse_session_owner_token(token); !valid.ok()) return Fail(valid.error());
  if (services.elevation.is_elevated()) return apply_turbo_gaming(store_path, token);
  // Not elevated and already applied, by anyone: nothing is launched, and false means this session
  // owns nothing to restore.
  if (is_tweak_applied(store_path, kTurboGaming)) return false;
  // The launch's success says nothing about the preset; the owner read back from the store
  // decides.
  if (auto launched = services.elevation.launch({kSessionApplyFlag, token}); !launched.ok()) {
    return Fail(launched.error());
  }
  return is_turbo_gaming_owner(store_path, token);
}

// Restores only when the store names `token` as owner; another owner, or none, is left alone and
// counts as success.
Status restore_session_preset(const fs::path& store_path, const SessionOwnerToken& token,
                              const SessionServices& services) {
  if (auto valid = parse_session_owner_token(token); !valid.ok()) return valid;
  auto owner = turbo_gaming_owner(store_path);
  if (!owner.ok()) return Fail(owner.error());
  if (*owner != token) return Ok();
  if (services.elevation.is_elevated()) {
    if (auto restored = rollback_turbo_gaming_session(store_path, token); !restored.ok()) {
      return Fail(restored.error());
    }
  } else if (auto launched = services.elevation.launch({kSessionRollbackFlag, token});
             !launched.ok()) {
    return launched;
  }
  // Reading the owner again checks that the restore took effect; still owned is an error, so the
  // state stays pending and a later cycle tries again.
  auto after = turbo_gaming_owner(store_path);
  if (!after.ok()) return Fail(after.error());
  if (*after == token) return Fail(std::string(kRestoreStillPending));
  return Ok();
}

StepResult end_game_session(SessionState& state, const fs::path& store_path,
                            const SessionServices& services) {
  // The caller has put state in RestorePending; on failure it stays there, and on success it
  // becomes Idle with an ended event.
  const SessionOwnerToken token = std::get<RestorePending>(state).owner_token;
  if (auto restored = restore_session_preset(store_path, token, services); !restored.ok()) {
    return {std::nullopt, restored.error()};
  }
  state = Idle{};
  return {ended_event(), std::nullopt};
}

}  // namespace

Json serialize_game_session_event(const GameSessionEvent& event) {
  Json out = Json::object();
  out["active"] = event.active;
  out["name"] = event.name ? Json(*event.name) : Json(nullptr);
  out["freed_bytes"] = event.freed_bytes;
  return out;
}

// A token that does not parse, or whose fields do not convert, counts as running, so its preset is
// never taken over. For a token of the form "gs-4120-133-...", first is 3, second 8 and third 11,
// giving pid "4120" and start "133".
bool session_owner_running(std::string_view token, const std::vector<RunningProcess>& processes) {
  if (!parse_session_owner_token(token).ok()) return true;
  // "gs-<pid>-<start time>-...": the form is checked, so both fields are there.
  const std::size_t first = token.find('-') + 1;
  const std::size_t second = token.find('-', first) + 1;
  const std::size_t third = token.find('-', second);
  const auto pid = number_of<std::uint32_t>(token.substr(first, second - 1 - first));
  const auto start = number_of<std::uint64_t>(token.substr(second, third - second));
  if (!pid || !start) return true;
  // A zero start time on either side cannot be compared, so then the pid alone decides.
  return std::any_of(processes.begin(), processes.end(), [&](const RunningProcess& process) {
    if (process.pid != *pid) return false;
    return *start == 0 || process.start_time == 0 || process.start_time == *start;
  });
}

// Keeps the current game while it is still listed and the same process runs it: same pid, same
// non-zero start time, and same path when that is known. Otherwise the first listed game with a
// process of known start time at its normalised path wins.
std::optional<ActiveGame> select_running_game(const std::vector<GameEntry>& games,
                                              const std::vector<RunningProcess>& processes,
                                              const std::optional<ActiveGame>& current) {
  std::vector<std::pair<const GameEntry*, std::string>> listed;
  for (const GameEntry& game : games) {
    if (std::optional<std::string> path = normalize_exe_path(game.path)) {
      listed.emplace_back(&game, std::move(*path));
    }
  }
  if (current && std::any_of(listed.begin(), listed.end(),
                             [&](const auto& game) { return game.second == current->path; })) {
    for (const RunningProcess& process : processes) {
      if (process.pid == current->pid && process.start_time != 0 &&
          process.start_time == current->start_time &&
          (!process.exe_path || *process.exe_path == current->path)) {
        return current;
      }
    }
  }
  for (const auto& [game, path] : listed) {
    for (const RunningProcess& process : processes) {
      if (process.start_time != 0 && process.exe_path == path) {
        return ActiveGame{game->name, path, process.start_time, process.pid};
      }
    }
  }
  return std::nullopt;
}

// One transition per call. RestorePending restores. Active stays while the same process at the
// same path is detected; otherwise it restores when it owns the preset, or else goes Idle. Idle
// with a detected game applies the preset and turns Active.
StepResult step_game_session(SessionState& state, bool detection,
                             const std::optional<ActiveGame>& detected, const fs::path& store_path,
                             std::uint64_t own_start_time, const SessionServices& services) {
  if (std::holds_alternative<RestorePending>(state)) {
    return end_game_session(state, store_path, services);
  }
  if (const auto* active = std::get_if<Active>(&state)) {
    const bool same = detection && detected && detected->pid == active->game.pid &&
                      detected->start_time == active->game.start_time &&
                      detected->path == active->game.path;
    if (same) return {};
    if (active->owner_token) {
      state = RestorePending{*active->owner_token};
      return end_game_session(state, store_path, services);
    }
    state = Idle{};
    return {ended_event(), std::nullopt};
  }
  if (!detection || !detected) return {};
  const SessionOwnerToken token =
      make_session_owner_token(platform::current_process_id(), own_start_time);
  // Recorded first, so that a preset left half applied is restored by a later cycle.
  state = RestorePending{token};
  auto applied = apply_session_preset(store_path, token, services);
  if (!applied.ok()) return {std::nullopt, applied.error()};
  // Memory is trimmed and the token kept only when this session applied the preset, so a preset
  // found already applied is never restored by it.
  const std::uint64_t freed = *applied ? services.trim() : 0;
  state = Active{*detected, *applied ? std::optional(token) : std::nullopt};
  return {GameSessionEvent{true, detected->name, freed}, std::nullopt};
}

WatcherClock system_watcher_clock() {
  return {[](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); },
          [] { return std::chrono::steady_clock::now(); }};
}

// retry_after_ starts at now, so the first cycle is not held back; without report_line, each line
// goes to standard error.
GameSessionWatcher::GameSessionWatcher(host::AppHandle& app, WatcherClock clock,
                                       platform::SystemInfo& source,
                                       std::function<void(std::string_view)> report_line)
    : app_(app),
      clock_(std::move(clock)),
      source_(source),
      report_line_(std::move(report_line)),
      collector_(source),
      retry_after_(clock_.now()) {
  if (!report_line_) {
    report_line_ = [](std::string_view line) {
      platform::write_standard_error(std::string(line) + "\n");
    };
  }
}

void GameSessionWatcher::wait_and_run_cycle() {
  clock_.sleep(std::chrono::duration_cast<std::chrono::milliseconds>(kPeriod));
  run_cycle();
}

void GameSessionWatcher::run_cycle() {
  auto data_dir = app_data_dir(app_);
  if (!data_dir.ok()) return;
  Config config;
  {
    auto guard = game_sessions_lock().lock();
    // A poisoned lock skips the cycle; the scope releases the lock before the process refresh.
    if (!guard) return;
    config = load_game_sessions(*data_dir);
  }
  const std::size_t refreshed = collector_.refresh_processes(/*drop_ended=*/true);
  std::vector<RunningProcess> processes;
  processes.reserve(collector_.processes().size());
  for (const auto& [pid, process] : collector_.processes()) {
    processes.push_back({process.exe_path ? normalize_exe_path(*process.exe_path) : std::nullopt,
                         process.start_time, pid});
  }
  // Sorting by pid, then start time, makes the chosen game independent of the collector's order.
  std::sort(processes.begin(), processes.end(), [](const auto& a, const auto& b) {
    return std::pair(a.pid, a.start_time) < std::pair(b.pid, b.start_time);
  });
  const fs::path store_path = *data_dir / kRollbackStoreFileName;

  // Until recovery is checked, a cycle without processes returns, since an owner's liveness cannot
  // be judged; an owner found gone becomes RestorePending, and the step below restores it.
  if (!recovery_checked_) {
    if (refreshed == 0) return;
    auto owner = turbo_gaming_owner(store_path);
    if (!owner.ok()) {
      report_line_("game session: cannot inspect recovery ownership: " + owner.error());
      return;
    }
    if (*owner) {
      // Another live run of the program owns the preset: look again next time.
      if (session_owner_running(**owner, processes)) return;
      state_ = RestorePending{**owner};
    }
  }
  const bool detection = config.enabled && !config.games.empty();
  // Recovery is marked done, but detection waits for a table with processes.
  if (detection && refreshed == 0) {
    recovery_checked_ = true;
    return;
  }
  recovery_checked_ = true;
  // Inside the back-off nothing runs, a pending restore included.
  if (clock_.now() < retry_after_) return;

  std::optional<ActiveGame> detected;
  if (detection) {
    const auto* active = std::get_if<Active>(&state_);
    detected = select_running_game(config.games, processes,
                                   active ? std::optional(active->game) : std::nullopt);
  }
  const std::uint32_t self = platform::current_process_id();
  // Stays 0 when this process is missing from the table.
  std::uint64_t own_start_time = 0;
  for (const RunningProcess& process : processes) {
    if (process.pid == self) own_start_time = process.start_time;
  }
  // Each trim builds a fresh collector over the same source, apart from the watcher's own.
  const SessionServices services{elevation_access_of(app_), [this] {
                                   SystemCollector fresh(source_);
                                   return trim_working_sets(fresh).freed_bytes;
                                 }};
  const StepResult result =
      step_game_session(state_, detection, detected, store_path, own_start_time, services);
  // A failed step pushes the next one back by kBackOff; a payload that cannot be written is
  // dropped without an event.
  if (result.event) {
    auto payload = write_json(serialize_game_session_event(*result.event), JsonLayout::compact);
    if (payload.ok()) app_.emit(kGameSessionChangedEvent, std::move(*payload));
  } else if (result.error) {
    report_line_("game session: operation pending recovery: " + *result.error);
    retry_after_ = clock_.now() + kBackOff;
  }
}

void spawn_game_session_watcher(host::AppHandle& app) {
  // The watcher lives on the thread and the loop never ends, so the detached thread runs for the
  // rest of the process and `app` must outlive it.
  auto thread = platform::Thread::spawn("", 0, [&app] {
    GameSessionWatcher watcher(app, system_watcher_clock());
    for (;;) watcher.wait_and_run_cycle();
  });
  if (!thread.ok()) panic("failed to spawn thread");
  thread->detach();
}

}  // namespace zintrel::game_sessions
