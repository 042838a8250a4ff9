// The registered games and the switch of game sessions, kept in game_sessions.json in the data
// folder, and the five operations the front end edits them with. They change nothing in Windows.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_write.h"
#include "common/poisonable_lock.h"
#include "common/result.h"

namespace zintrel::game_sessions {

inline constexpr char kGameSessionsFileName[] = "game_sessions.json";

// The answer of every operation, and the watcher's reason to skip, once a holder of the lock
// failed inside it.
inline constexpr std::string_view kPoisonedLock = "poisoned lock: another task failed inside";

struct GameEntry {
  std::string path;  // as the user gave it to add_game_session: not normalised, not trimmed
  std::string name;  // the file name without its last extension
  friend bool operator==(const GameEntry&, const GameEntry&) = default;
};

// The file's content; the default (off, no games) stands for a missing or unreadable file.
struct Config {
  bool enabled = false;
  std::vector<GameEntry> games;  // in the order they were added
  friend bool operator==(const Config&, const Config&) = default;
};

struct GameSessionsFile {};

// Guards game_sessions.json for the whole process: the operations below hold it from loading to
// saving, the watcher only while it loads.
PoisonableLock<GameSessionsFile>& game_sessions_lock();

// The caller holds game_sessions_lock. Reading is strict: both members required, and both of
// every game; unknown members ignored; a member given twice, a wrong type, text after the value
// or invalid UTF-8 reads as the default, as a missing file does.
Config load_game_sessions(const std::filesystem::path& data_dir);
// Two-space indented, without a final line feed; the folder created when missing; the file
// replaced whole, never truncated in place. Fails with the system's text.
[[nodiscard]] Status save_game_sessions(const std::filesystem::path& data_dir,
                                        const Config& config);

// The display name of a game: the last component of `path` (split at "\" and "/") without its
// last extension; a component that starts with its only dot is kept whole, and a path without a
// last component gives the whole text.
std::string game_name_of(std::string_view path);

// The operations of the commands, each under the lock, in the data folder given.
// add: the path must be Windows-absolute and name an existing file that is no folder ("select an
// existing executable using its full path"), normalise ("select an executable with the .exe
// extension") and not be listed yet ("this game is already on the list").
[[nodiscard]] Result<GameEntry> add_game_session(const std::filesystem::path& data_dir,
                                                 std::string_view path);
// Removes every entry stored with the same text ignoring ASCII case, or, when `path` normalises,
// whose path normalises alike; writes the file also when none matched.
[[nodiscard]] Status remove_game_session(const std::filesystem::path& data_dir,
                                         std::string_view path);
[[nodiscard]] Result<std::vector<GameEntry>> list_game_sessions(
    const std::filesystem::path& data_dir);
[[nodiscard]] Result<bool> game_sessions_enabled(const std::filesystem::path& data_dir);
// Writes the file even when the value does not change.
[[nodiscard]] Status set_game_sessions_enabled(const std::filesystem::path& data_dir, bool enabled);

// {"path": ..., "name": ...}
Json serialize_game_entry(const GameEntry& entry);

}  // namespace zintrel::game_sessions
