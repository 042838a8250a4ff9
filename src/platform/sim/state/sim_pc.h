// The simulated PC: on Linux, the stand-in for everything only Windows has. It is a folder that
// holds the PC's state as small JSON files, shared by every process of the program, so that an
// elevated instance sees what the window application sees.
//
//   <root>/Windows/System32        the Windows folders (system tools live here)
//   <root>/Users/<user>/...        the simulated user's profile and application-data folders
//   <root>/state/<name>.json       one state file per area (machine, elevation, ...)
//   <root>/state/<name>/<file>.json  or, for an area kept in pieces, one file per piece
//
// The areas are listed once, with their defaults, in sim_pc.cpp; each area's header says what
// its file holds.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace zintrel::platform::sim {

// The areas whose defaults are the PC's own:
//   machine.json          {"product_name", "display_version", "build", "computer_name",
//                          "user_name", "chassis", "profile_script_output"}: Windows 11 Pro
//                          23H2, build 22631, user "User", chassis type 3 (a desktop); the
//                          optional "profile_script_output" is printed by PowerShell in place
//                          of its answer to the system-profile script
//   elevation.json        {"processes_start_elevated": <bool>, "consent": "accept" | "decline"}
//   system-restore.json   {"mode": "available" | "unavailable" | "function_missing" |
//                          "disabled" | "refused", "refusal_status": <u32>}
// and one log, appended to and never rewritten:
//   system-restore-points.jsonl   one line per restore point created, {"description",
//                          "event_type", "restore_point_type", "sequence_number", "ts"}
inline constexpr char kMachineState[] = "machine";
inline constexpr char kElevationState[] = "elevation";
inline constexpr char kSystemRestoreState[] = "system-restore";
inline constexpr char kRestorePointsLog[] = "system-restore-points";

// The root: ZINTREL_SIM_ROOT when set, else "zintrel/simulated-pc" under the user's data folder
// ($XDG_DATA_HOME, or ~/.local/share). Created and seeded with a default PC on first use.
[[nodiscard]] Result<std::filesystem::path> sim_root();

// Seeds `root` when it holds no PC yet: folders and every state file with its default.
[[nodiscard]] Status seed_sim_pc(const std::filesystem::path& root);

// The default contents of a state file, or null for a name with no default.
Json default_state(std::string_view name);

// Reads state file `name` (a missing file reads as its default).
[[nodiscard]] Result<Json> read_state(const std::filesystem::path& root, std::string_view name);

// One reading of a state file kept by a reader that reads it again and again (a registry key,
// whose every operation reads its hive afresh): the file's text and the document parsed from it.
struct StateReading {
  std::string text;
  Json document;
  bool held = false;  // false until a reading of an existing file is held
};

// Reads state file `name` afresh into `reading`, parsing it only when its text differs from the
// text `reading` holds (the same text parses to the same document). Gives true when the
// document was parsed anew (or is the default of a missing file), false when the held one
// stands; on failure `reading` holds nothing.
[[nodiscard]] Result<bool> reread_state(const std::filesystem::path& root, std::string_view name,
                                        StateReading& reading);

// Changes state file `name` under its lock file and replaces it atomically: `change` edits the
// current document; when it fails, nothing is written.
[[nodiscard]] Status update_state(const std::filesystem::path& root, std::string_view name,
                                  const std::function<Status(Json&)>& change);

// An area kept in pieces (the registry hives, one piece per top-level key, so that an operation
// reads and parses only the piece it lies in) is a folder of files,
// <root>/state/<name>/<file>.json, all of them changed under the area's one lock. `file` is a plain
// file name, at most kMaxPieceFileName bytes, so that with ".json" it stays within the file
// systems' limit of 255.
inline constexpr std::size_t kMaxPieceFileName = 250;

struct StatePiece {
  std::string file;
  Json document;
};

// Reads piece `file` of area `name` afresh into `reading`, as reread_state does; a missing piece
// leaves `reading` holding nothing (its `held` false).
[[nodiscard]] Result<bool> reread_state_piece(const std::filesystem::path& root,
                                              std::string_view name, std::string_view file,
                                              StateReading& reading);

// The file names (without ".json") of the area's pieces, in no particular order.
[[nodiscard]] Result<std::vector<std::string>> state_piece_files(const std::filesystem::path& root,
                                                                 std::string_view name);

// Changes piece `file` under the area's lock and replaces its file atomically: `change` edits its
// document, nullopt for a missing piece; a piece left nullopt is removed. When `change` fails,
// nothing is written.
[[nodiscard]] Status update_state_piece(
    const std::filesystem::path& root, std::string_view name, std::string_view file,
    const std::function<Status(std::optional<Json>& document)>& change);

// Moves an area that an earlier layout kept in one file, <root>/state/<name>.json, into its
// pieces, under the area's lock: `split` gives the pieces of the file's document, they are
// written, and then the file is removed. When the file cannot be parsed or `split` fails, nothing
// changes. Gives false when there is no such file (the usual case, seen without taking the lock).
using SplitState = std::function<Result<std::vector<StatePiece>>(const Json& document)>;
[[nodiscard]] Result<bool> move_state_into_pieces(const std::filesystem::path& root,
                                                  std::string_view name, const SplitState& split);

// Appends `line` and a line feed to the log <root>/state/<name>.jsonl under its lock file.
[[nodiscard]] Status append_state_line(const std::filesystem::path& root, std::string_view name,
                                       std::string_view line);

// The above against sim_root().
[[nodiscard]] Result<Json> read_state(std::string_view name);
[[nodiscard]] Status update_state(std::string_view name,
                                  const std::function<Status(Json&)>& change);

// The simulated user's name and profile folder.
[[nodiscard]] Result<std::string> user_name(const std::filesystem::path& root);
std::filesystem::path user_profile_folder(const std::filesystem::path& root,
                                          const std::string& user);

// Set by the simulated consent prompt in the environment of an instance it starts elevated.
inline constexpr char kElevatedMarkVariable[] = "ZINTREL_SIM_ELEVATED";

}  // namespace zintrel::platform::sim
