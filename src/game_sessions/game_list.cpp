/*
 * Keeps the game list in one JSON file. Each public operation takes game_sessions_lock through
 * with_locked_config, loads the file afresh into a local Config and works on it. When it changes
 * something, it writes the whole file back before the lock is released. Reading goes through
 * strict object readers, and load_game_sessions turns any read, parse or shape failure into the
 * default Config. add_game_session checks the path itself before taking the lock and looks for a
 * duplicate only inside it.
 */
#include "game_sessions/game_list.h"

#include <algorithm>

#include "common/json.h"
#include "common/json_read.h"
#include "common/text.h"
#include "game_sessions/exe_path.h"
#include "platform/files.h"

namespace zintrel::game_sessions {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kNotAFullPath = "select an existing executable using its full path";
constexpr std::string_view kNotAnExe = "select an executable with the .exe extension";
constexpr std::string_view kAlreadyListed = "this game is already on the list";

bool is_separator(char c) { return c == '\\' || c == '/'; }

// A drive letter, a colon and a separator; or two separators (a share, or a `\\?\` path).
bool is_windows_absolute(std::string_view path) {
  if (path.size() >= 3 &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
      path[1] == ':' && is_separator(path[2])) {
    return true;
  }
  return path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
}

// Stops at the first missing or mistyped member; the path is kept as stored, not normalised.
JsonResult<GameEntry> read_game_entry(const JsonValue& value) {
  auto reader = JsonObjectReader::open(value, "struct GameEntry", {"path", "name"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  auto path = reader->required_string("path");
  if (!path.ok()) return Fail(std::move(path).error());
  auto name = reader->required_string("name");
  if (!name.ok()) return Fail(std::move(name).error());
  return GameEntry{std::move(*path), std::move(*name)};
}

JsonResult<Config> read_config(const JsonValue& value) {
  auto reader = JsonObjectReader::open(value, "struct Config", {"enabled", "games"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  auto enabled = reader->required_bool("enabled");
  if (!enabled.ok()) return Fail(std::move(enabled).error());
  auto games = reader->required("games");
  if (!games.ok()) return Fail(std::move(games).error());
  // One bad entry fails the whole config, so loading gives the default rather than part of the
  // list.
  if ((*games)->kind() != JsonKind::array) return Fail(json_invalid_type(**games, "a sequence"));
  Config config{*enabled, {}};
  for (const JsonValue& item : (*games)->items()) {
    auto entry = read_game_entry(item);
    if (!entry.ok()) return Fail(std::move(entry).error());
    config.games.push_back(std::move(*entry));
  }
  return config;
}

fs::path file_in(const fs::path& data_dir) { return data_dir / kGameSessionsFileName; }

// Runs `work` on the loaded list with the lock held.
template <class Work>
auto with_locked_config(const fs::path& data_dir, Work work)
    -> decltype(work(std::declval<Config&>())) {
  // A poisoned lock answers with kPoisonedLock without loading. The Config is a local copy, so
  // work must save it for a change to last.
  auto guard = game_sessions_lock().lock();
  if (!guard) return Fail(std::string(kPoisonedLock));
  Config config = load_game_sessions(data_dir);
  return work(config);
}

}  // namespace

PoisonableLock<GameSessionsFile>& game_sessions_lock() {
  static PoisonableLock<GameSessionsFile> lock;
  return lock;
}

// A missing file and a broken one both give the empty, disabled Config.
Config load_game_sessions(const fs::path& data_dir) {
  auto bytes = platform::read_file(file_in(data_dir));
  if (!bytes.ok()) return {};
  auto parsed = parse_json(*bytes);
  if (!parsed.ok()) return {};
  auto config = read_config(*parsed);
  return config.ok() ? std::move(*config) : Config{};
}

Status save_game_sessions(const fs::path& data_dir, const Config& config) {
  Json games = Json::array();
  for (const GameEntry& entry : config.games) games.push_back(serialize_game_entry(entry));
  Json document = Json::object();
  document["enabled"] = config.enabled;
  document["games"] = std::move(games);
  auto text = write_json(document, JsonLayout::indented);
  if (!text.ok()) return Fail(std::move(text).error());
  // The folder is made first, so a first save into a new data folder can write the file.
  if (auto made = platform::create_directories(data_dir); !made.ok()) {
    return Fail(made.error().text());
  }
  if (auto written = platform::replace_file_contents(file_in(data_dir), *text); !written.ok()) {
    return Fail(written.error().text());
  }
  return Ok();
}

std::string game_name_of(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/");
  const std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (last.empty()) return std::string(path);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(last);
  return std::string(last.substr(0, dot));
}

Result<GameEntry> add_game_session(const fs::path& data_dir, std::string_view path) {
  // A relative path fails here, before any call into the file system; an unresolvable path or a
  // folder gets the same text.
  if (!is_windows_absolute(path)) return Fail(std::string(kNotAFullPath));
  auto target = platform::resolve_windows_path(path);
  if (!target.ok() || target->is_directory) return Fail(std::string(kNotAFullPath));
  const std::optional<std::string> normalized = normalize_exe_path(path);
  if (!normalized) return Fail(std::string(kNotAnExe));
  return with_locked_config(data_dir, [&](Config& config) -> Result<GameEntry> {
    for (const GameEntry& listed : config.games) {
      // Each listed path is normalised again now, so other spellings of the same file count as
      // duplicates; a listed path that no longer normalises gives nullopt and never matches.
      if (normalize_exe_path(listed.path) == normalized) return Fail(std::string(kAlreadyListed));
    }
    // The entry keeps the text as given, and its name comes from that same text.
    GameEntry entry{std::string(path), game_name_of(path)};
    config.games.push_back(entry);
    if (auto saved = save_game_sessions(data_dir, config); !saved.ok()) return Fail(saved.error());
    return entry;
  });
}

Status remove_game_session(const fs::path& data_dir, std::string_view path) {
  return with_locked_config(data_dir, [&](Config& config) -> Status {
    const std::optional<std::string> normalized = normalize_exe_path(path);
    std::erase_if(config.games, [&](const GameEntry& listed) {
      // The plain comparison removes an entry even when the given path does not normalise, such as
      // one without .exe.
      if (equals_ignoring_ascii_case(listed.path, path)) return true;
      return normalized && normalize_exe_path(listed.path) == normalized;
    });
    return save_game_sessions(data_dir, config);
  });
}

Result<std::vector<GameEntry>> list_game_sessions(const fs::path& data_dir) {
  return with_locked_config(data_dir, [](Config& config) -> Result<std::vector<GameEntry>> {
    // Moved out of the local copy; nothing is saved.
    return std::move(config.games);
  });
}

Result<bool> game_sessions_enabled(const fs::path& data_dir) {
  return with_locked_config(data_dir,
                            [](Config& config) -> Result<bool> { return config.enabled; });
}

Status set_game_sessions_enabled(const fs::path& data_dir, bool enabled) {
  return with_locked_config(data_dir, [&](Config& config) -> Status {
    config.enabled = enabled;
    return save_game_sessions(data_dir, config);
  });
}

Json serialize_game_entry(const GameEntry& entry) {
  Json out = Json::object();
  out["path"] = entry.path;
  out["name"] = entry.name;
  return out;
}

}  // namespace zintrel::game_sessions
