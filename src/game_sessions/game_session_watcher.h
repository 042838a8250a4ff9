// The game-session watcher: a thread of its own for the life of the window application. Every
// 3 s it compares the running processes with the registered games; while one runs it holds the
// gaming preset applied under a SessionOwnerToken of this run (through the elevated instance
// when this process is not elevated) and trims the working sets at the start; when the game
// ends, leaves the list or the feature is switched off, it restores the preset. A preset that an
// ended run of the program still owns is taken over and restored first. Each start and end is
// announced with the event game-session-changed; nothing is audited here.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/json_write.h"
#include "common/result.h"
#include "elevation/elevation_access.h"
#include "game_sessions/game_list.h"
#include "host/app_handle.h"
#include "platform/system_info.h"
#include "rollback/session_owner_token.h"
#include "sysmon/system_collector.h"

namespace zintrel::game_sessions {

inline constexpr char kGameSessionChangedEvent[] = "game-session-changed";

// The game a session belongs to.
struct ActiveGame {
  std::string name;  // of its GameEntry
  std::string path;  // normalised
  std::uint64_t start_time = 0;
  std::uint32_t pid = 0;
  friend bool operator==(const ActiveGame&, const ActiveGame&) = default;
};

// One process as a cycle sees it.
struct RunningProcess {
  std::optional<std::string> exe_path;  // normalised; absent when there is none or it does not
  std::uint64_t start_time = 0;         // seconds since 1970; 0 when unknown
  std::uint32_t pid = 0;
};

struct Idle {
  friend bool operator==(const Idle&, const Idle&) = default;
};
struct Active {
  ActiveGame game;
  std::optional<SessionOwnerToken> owner_token;  // only when this session applied the preset
  friend bool operator==(const Active&, const Active&) = default;
};
// The preset this token owns is restored before anything else happens.
struct RestorePending {
  SessionOwnerToken owner_token;
  friend bool operator==(const RestorePending&, const RestorePending&) = default;
};
using SessionState = std::variant<Idle, Active, RestorePending>;

struct GameSessionEvent {
  bool active = false;
  std::optional<std::string> name;
  std::uint64_t freed_bytes = 0;
  friend bool operator==(const GameSessionEvent&, const GameSessionEvent&) = default;
};

// {"active":..., "name": ... | null, "freed_bytes": ...}
Json serialize_game_session_event(const GameSessionEvent& event);

// What a step changes outside its state: the preset (through `elevation`) and, at a start, the
// working sets (`trim` gives the bytes it freed).
struct SessionServices {
  ElevationAccess elevation;
  std::function<std::uint64_t()> trim;
};

// A step's result: nothing to tell, an event, or an error text.
struct StepResult {
  std::optional<GameSessionEvent> event;
  std::optional<std::string> error;
};

// Whether the run that made `token` still runs: true for a token that does not validate; else
// whether a process has its id and, unless the token's start time is 0, a start time of 0 or
// the token's own.
bool session_owner_running(std::string_view token, const std::vector<RunningProcess>& processes);

// The detected game: the current one again while its very process runs and it stays listed;
// else the first listed game (in list order) with a process of a non-zero start time whose path
// is the game's, of several the first in `processes` (sorted by pid, then start time).
std::optional<ActiveGame> select_running_game(const std::vector<GameEntry>& games,
                                              const std::vector<RunningProcess>& processes,
                                              const std::optional<ActiveGame>& current);

// One transition of the session; `state` is changed in place, also when an error is given.
StepResult step_game_session(SessionState& state, bool detection,
                             const std::optional<ActiveGame>& detected,
                             const std::filesystem::path& store_path, std::uint64_t own_start_time,
                             const SessionServices& services);

// The watcher's wait and its monotonic clock; tests step the cycles on a clock of their own.
struct WatcherClock {
  std::function<void(std::chrono::milliseconds)> sleep;
  std::function<std::chrono::steady_clock::time_point()> now;
};
WatcherClock system_watcher_clock();

// The watcher's values that live as long as its thread, and its cycle.
class GameSessionWatcher {
 public:
  static constexpr std::chrono::seconds kPeriod{3};
  static constexpr std::chrono::seconds kBackOff{30};

  // `source` feeds the collector and the trims; `report_line` takes each standard-error line
  // (without its line feed).
  GameSessionWatcher(host::AppHandle& app, WatcherClock clock,
                     platform::SystemInfo& source = platform::system_info(),
                     std::function<void(std::string_view)> report_line = {});

  // The 3 s wait, then one cycle.
  void wait_and_run_cycle();
  // One cycle without the wait.
  void run_cycle();

  const SessionState& state() const { return state_; }

 private:
  host::AppHandle& app_;
  WatcherClock clock_;
  platform::SystemInfo& source_;
  std::function<void(std::string_view)> report_line_;
  SystemCollector collector_;
  SessionState state_ = Idle{};
  bool recovery_checked_ = false;
  std::chrono::steady_clock::time_point retry_after_;
};

// Starts the watcher on a new, unnamed, detached thread and returns at once; `app` must live as
// long as the process. Panics with "failed to spawn thread" when no thread can be made.
void spawn_game_session_watcher(host::AppHandle& app);

}  // namespace zintrel::game_sessions
