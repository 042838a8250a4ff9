#include "platform/sim/state/sim_pc.h"

#include <atomic>
#include <chrono>

#include "common/utf.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/sim/state/sim_app_caches.h"
#include "platform/sim/state/sim_browser_profiles.h"
#include "platform/sim/state/sim_drivers.h"
#include "platform/sim/state/sim_drives.h"
#include "platform/sim/state/sim_event_trace.h"
#include "platform/sim/state/sim_installers.h"
#include "platform/sim/state/sim_network.h"
#include "platform/sim/state/sim_notifications.h"
#include "platform/sim/state/sim_power.h"
#include "platform/sim/state/sim_recycle_bin.h"
#include "platform/sim/state/sim_registry_hives.h"
#include "platform/sim/state/sim_scheduled_tasks.h"
#include "platform/sim/state/sim_sensors.h"
#include "platform/sim/state/sim_services.h"
#include "platform/sim/state/sim_startup.h"
#include "platform/sim/state/sim_system_info.h"
#include "platform/sim/state/sim_tools.h"

namespace zintrel::platform::sim {
namespace fs = std::filesystem;
namespace {

constexpr auto kLockRetry = std::chrono::milliseconds(10);
constexpr auto kLockPatience = std::chrono::seconds(10);

constexpr std::string_view kStateSuffix = ".json";

fs::path state_path(const fs::path& root, std::string_view name) {
  return root / "state" / (std::string(name) + std::string(kStateSuffix));
}

fs::path piece_folder(const fs::path& root, std::string_view name) {
  return root / "state" / std::string(name);
}

fs::path piece_path(const fs::path& root, std::string_view name, std::string_view file) {
  return piece_folder(root, name) / (std::string(file) + std::string(kStateSuffix));
}

// Replaced in one step, so no process ever reads half a state file; not flushed to the device:
// the state must outlive a killed process, which the page cache already gives, and a simulated
// PC need not survive the real machine failing (Windows writes its registry lazily too). The
// temporary file's name does not grow with the file's, so any name within the file systems' limit
// can be written; it never ends in ".json", so no listing of pieces takes it for one.
Status write_state_file(const fs::path& path, JsonLayout layout, const Json& document) {
  static std::atomic<unsigned> counter{0};
  auto text = write_json(document, layout);
  if (!text.ok()) return Fail(text.error());
  const fs::path temp = path.parent_path() / ("." + std::to_string(current_process_id()) + "." +
                                              std::to_string(counter++) + ".tmp");
  auto file = File::open(temp, {Access::write, Disposition::create_fresh, false});
  if (!file.ok()) return Fail(file.error().text());
  if (auto w = file->write_all(*text + "\n"); !w.ok()) return Fail(w.error().text());
  file->close();
  std::error_code error;
  fs::rename(temp, path, error);
  if (error) {
    (void)remove_file(temp);
    return Fail(error.message());
  }
  return Ok();
}

// Holds the lock file of one state file for the object's lifetime.
Result<File> lock_state(const fs::path& path) {
  auto lock =
      File::open(path.string() + ".lock", {Access::read_write, Disposition::open_or_create, false});
  if (!lock.ok()) return Fail(lock.error().text());
  auto taken = lock_exclusive_within(*lock, kLockPatience, kLockRetry);
  if (!taken.ok()) return Fail(taken.error().text());
  if (!*taken) {
    return Fail("the simulated PC's state is locked by another process: " + path_to_utf8(path));
  }
  return std::move(*lock);
}

Result<Json> parse_state_text(const std::string& text, const fs::path& path) {
  Json document =
      Json::parse(text.data(), text.data() + text.size(), nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) {
    return Fail("the simulated PC's state file is damaged: " + path_to_utf8(path));
  }
  return document;
}

// The parsed file at `path`, or nullopt when there is none.
Result<std::optional<Json>> read_existing_state_file(const fs::path& path) {
  auto bytes = read_file(path, false);
  if (!bytes.ok()) {
    if (bytes.error().is_not_found()) return std::optional<Json>();
    return Fail(bytes.error().text());
  }
  auto document = parse_state_text(*bytes, path);
  if (!document.ok()) return Fail(document.error());
  return std::optional<Json>(std::move(*document));
}

// Reads `path` into `reading` as reread_state says; a missing file leaves `reading` holding
// nothing.
Result<bool> reread_state_file(const fs::path& path, StateReading& reading) {
  auto bytes = read_file(path, false);
  if (!bytes.ok()) {
    reading = {};
    if (!bytes.error().is_not_found()) return Fail(bytes.error().text());
    return true;
  }
  if (reading.held && reading.text == *bytes) return false;
  reading = {};
  auto document = parse_state_text(*bytes, path);
  if (!document.ok()) return Fail(document.error());
  reading = {std::move(*bytes), std::move(*document), true};
  return true;
}

Result<Json> read_state_file(const fs::path& path, std::string_view name) {
  auto document = read_existing_state_file(path);
  if (!document.ok()) return Fail(document.error());
  return *document ? std::move(**document) : default_state(name);
}

// The areas whose defaults are the PC's own.
Json default_machine_state() {
  return Json{{"product_name", "Windows 11 Pro"}, {"display_version", "23H2"}, {"build", 22631},
              {"computer_name", "ZINTREL-PC"},    {"user_name", "User"},       {"chassis", 3}};
}

Json default_elevation_state() {
  // Processes start with limited rights, as a user normally starts the program; the consent
  // prompt is accepted unless a test says otherwise.
  return Json{{"processes_start_elevated", false}, {"consent", "accept"}};
}

Json default_system_restore_state() { return Json{{"mode", "available"}, {"refusal_status", 0}}; }

// A state file's default; `root` is null where no PC is at hand, and defaults that name the
// PC's folders then leave those values out.
using DefaultState = Json (*)(const fs::path* root);

template <Json (*kDefault)()>
Json rootless(const fs::path*) {
  return kDefault();
}

template <const char* kHive>
Json hive(const fs::path* root) {
  return default_registry_hive(kHive, root);
}

// When a state file is first written: when the PC is seeded, or with the area's first change
// (until then it reads as its default).
enum class Written { at_seeding, on_first_change };

// How an area kept in pieces splits its whole document (its default, or its file of an earlier
// layout) into them.
using SplitDefault = Result<std::vector<StatePiece>> (*)(const Json& document);

struct StateArea {
  std::string_view name;
  DefaultState default_state;
  Written written;
  // The registry hives are written without blanks: they are by far the largest state files, and
  // every registry operation of every process reads one; the rest stay easy to read.
  JsonLayout layout = JsonLayout::indented;
  // Set for an area kept in pieces.
  SplitDefault split = nullptr;
};

// Every state file of the PC. Seeding writes the seeded ones in this order: "machine" last, as
// its file marks a seeded PC.
constexpr StateArea kStateAreas[] = {
    {kElevationState, rootless<default_elevation_state>, Written::at_seeding},
    {kLocalMachineHiveState, hive<kLocalMachineHiveState>, Written::at_seeding, JsonLayout::compact,
     split_registry_hive},
    {kCurrentUserHiveState, hive<kCurrentUserHiveState>, Written::at_seeding, JsonLayout::compact,
     split_registry_hive},
    {kSystemRestoreState, rootless<default_system_restore_state>, Written::at_seeding},
    {kServicesState, rootless<default_services_state>, Written::at_seeding},
    {kExplorerState, rootless<default_explorer_state>, Written::at_seeding},
    {kScheduledTasksState, rootless<default_scheduled_tasks_state>, Written::at_seeding},
    {kDriversState, rootless<default_drivers_state>, Written::at_seeding},
    {kNetworkState, rootless<default_network_state>, Written::at_seeding},
    {kPowerState, rootless<default_power_state>, Written::at_seeding},
    {kMachineState, rootless<default_machine_state>, Written::at_seeding},
    {kNotificationsState, rootless<default_notifications_state>, Written::on_first_change},
    {kDrivesState, rootless<default_drives_state>, Written::on_first_change},
    {kMaintenanceToolsState, rootless<default_maintenance_tools_state>, Written::on_first_change},
    {kSystemInfoState, rootless<default_system_info_state>, Written::on_first_change},
    {kSensorsState, rootless<default_sensors_state>, Written::on_first_change},
    {kEventTraceState, rootless<default_event_trace_state>, Written::on_first_change},
    {kInstallersState, rootless<default_installers_state>, Written::on_first_change},
    {kOwnProcessesState, rootless<default_own_processes_state>, Written::on_first_change},
    {kRecycleBinState, rootless<default_recycle_bin_state>, Written::on_first_change},
};

const StateArea* find_area(std::string_view name) {
  for (const StateArea& area : kStateAreas) {
    if (area.name == name) return &area;
  }
  return nullptr;
}

JsonLayout layout_of(std::string_view name) {
  const StateArea* area = find_area(name);
  return area != nullptr ? area->layout : JsonLayout::indented;
}

// Writes the pieces into the area's folder; with `keep_existing`, a piece already there stays.
Status write_pieces(const fs::path& root, std::string_view name,
                    const std::vector<StatePiece>& pieces, bool keep_existing) {
  if (auto made = platform::create_directories(piece_folder(root, name)); !made.ok()) {
    return Fail(made.error().text());
  }
  for (const StatePiece& piece : pieces) {
    const fs::path path = piece_path(root, name, piece.file);
    if (keep_existing) {
      if (auto e = entry_exists(path); e.ok() && *e) continue;
    }
    if (auto written = write_state_file(path, layout_of(name), piece.document); !written.ok()) {
      return written;
    }
  }
  return Ok();
}

Status seed_area(const fs::path& root, const StateArea& area) {
  // An area still in the single file of an earlier layout is moved into pieces on first use.
  if (auto e = entry_exists(state_path(root, area.name)); e.ok() && *e) return Ok();
  if (area.split == nullptr) {
    return write_state_file(state_path(root, area.name), area.layout, area.default_state(&root));
  }
  auto pieces = area.split(area.default_state(&root));
  if (!pieces.ok()) return Fail(pieces.error());
  return write_pieces(root, area.name, *pieces, /*keep_existing=*/true);
}

}  // namespace

Json default_state(std::string_view name) {
  const StateArea* area = find_area(name);
  return area != nullptr ? area->default_state(nullptr) : Json();
}

Status seed_sim_pc(const fs::path& root) {
  if (auto e = entry_exists(state_path(root, kMachineState)); e.ok() && *e) return Ok();
  const std::string user = default_machine_state()["user_name"].get<std::string>();
  const fs::path profile = user_profile_folder(root, user);
  for (const fs::path& folder :
       {root / "state", root / "Windows" / "System32",
        root / "Windows" / "SoftwareDistribution" / "Download", profile / "AppData" / "Roaming",
        profile / "AppData" / "Local" / "Temp"}) {
    if (auto made = platform::create_directories(folder); !made.ok())
      return Fail(made.error().text());
  }
  if (auto tools = install_sim_tools(root); !tools.ok()) return tools;
  if (auto startup = seed_startup_files(root); !startup.ok()) return startup;
  if (auto browsers = seed_browser_profiles(profile); !browsers.ok()) return browsers;
  if (auto caches = seed_app_caches(root, profile); !caches.ok()) return caches;
  for (const StateArea& area : kStateAreas) {
    if (area.written != Written::at_seeding) continue;
    if (auto seeded = seed_area(root, area); !seeded.ok()) return seeded;
  }
  return Ok();
}

Result<fs::path> sim_root() {
  fs::path root;
  if (auto configured = get_env("ZINTREL_SIM_ROOT"); configured && !configured->empty()) {
    root = path_from_utf8(*configured);
  } else if (auto data = get_env("XDG_DATA_HOME"); data && !data->empty()) {
    root = path_from_utf8(*data) / "zintrel" / "simulated-pc";
  } else if (auto home = get_env("HOME"); home && !home->empty()) {
    root = path_from_utf8(*home) / ".local" / "share" / "zintrel" / "simulated-pc";
  } else {
    return Fail("the simulated PC has no folder: neither ZINTREL_SIM_ROOT nor HOME is set");
  }
  if (auto seeded = seed_sim_pc(root); !seeded.ok()) {
    return Fail("could not set up the simulated PC: " + seeded.error());
  }
  return root;
}

Result<Json> read_state(const fs::path& root, std::string_view name) {
  return read_state_file(state_path(root, name), name);
}

Result<bool> reread_state(const fs::path& root, std::string_view name, StateReading& reading) {
  auto parsed = reread_state_file(state_path(root, name), reading);
  if (parsed.ok() && !reading.held) reading.document = default_state(name);
  return parsed;
}

Status update_state(const fs::path& root, std::string_view name,
                    const std::function<Status(Json&)>& change) {
  const fs::path path = state_path(root, name);
  auto lock = lock_state(path);
  if (!lock.ok()) return Fail(lock.error());
  auto document = read_state_file(path, name);
  if (!document.ok()) return Fail(document.error());
  if (auto changed = change(*document); !changed.ok()) return changed;
  return write_state_file(path, layout_of(name), *document);
}

Result<bool> reread_state_piece(const fs::path& root, std::string_view name, std::string_view file,
                                StateReading& reading) {
  return reread_state_file(piece_path(root, name, file), reading);
}

Result<std::vector<std::string>> state_piece_files(const fs::path& root, std::string_view name) {
  auto listed = list_directory(piece_folder(root, name));
  if (!listed.ok()) {
    if (listed.error().is_not_found()) return std::vector<std::string>();
    return Fail(listed.error().text());
  }
  std::vector<std::string> files;
  for (const fs::path& entry : *listed) {
    std::string file = path_to_utf8(entry);
    if (file.size() <= kStateSuffix.size() || !file.ends_with(kStateSuffix)) continue;
    file.resize(file.size() - kStateSuffix.size());
    files.push_back(std::move(file));
  }
  return files;
}

Status update_state_piece(const fs::path& root, std::string_view name, std::string_view file,
                          const std::function<Status(std::optional<Json>& document)>& change) {
  auto lock = lock_state(state_path(root, name));
  if (!lock.ok()) return Fail(lock.error());
  const fs::path path = piece_path(root, name, file);
  auto document = read_existing_state_file(path);
  if (!document.ok()) return Fail(document.error());
  const bool existed = document->has_value();
  if (auto changed = change(*document); !changed.ok()) return changed;
  if (*document) {
    return write_pieces(root, name, {{std::string(file), std::move(**document)}}, false);
  }
  if (!existed) return Ok();
  if (auto removed = remove_file(path); !removed.ok() && !removed.error().is_not_found()) {
    return Fail(removed.error().text());
  }
  return Ok();
}

Result<bool> move_state_into_pieces(const fs::path& root, std::string_view name,
                                    const SplitState& split) {
  const fs::path path = state_path(root, name);
  if (auto e = entry_exists(path); !e.ok() || !*e) {
    if (!e.ok()) return Fail(e.error().text());
    return false;
  }
  auto lock = lock_state(path);
  if (!lock.ok()) return Fail(lock.error());
  // Another process may have moved it while this one waited for the lock.
  auto document = read_existing_state_file(path);
  if (!document.ok()) return Fail(document.error());
  if (!*document) return true;
  auto pieces = split(**document);
  if (!pieces.ok()) return Fail(pieces.error());
  // The single file stays the area's state until every piece is written: a move cut short is
  // made again from it.
  if (auto written = write_pieces(root, name, *pieces, false); !written.ok()) return written;
  if (auto removed = remove_file(path); !removed.ok() && !removed.error().is_not_found()) {
    return Fail(removed.error().text());
  }
  return true;
}

Status append_state_line(const fs::path& root, std::string_view name, std::string_view line) {
  const fs::path path = root / "state" / (std::string(name) + ".jsonl");
  auto lock = lock_state(path);
  if (!lock.ok()) return Fail(lock.error());
  auto file = File::open(path, {Access::append, Disposition::open_or_create, false});
  if (!file.ok()) return Fail(file.error().text());
  if (auto w = file->write_all(std::string(line) + "\n"); !w.ok()) return Fail(w.error().text());
  return Ok();
}

Result<Json> read_state(std::string_view name) {
  auto root = sim_root();
  if (!root.ok()) return Fail(root.error());
  return read_state(*root, name);
}

Status update_state(std::string_view name, const std::function<Status(Json&)>& change) {
  auto root = sim_root();
  if (!root.ok()) return Fail(root.error());
  return update_state(*root, name, change);
}

Result<std::string> user_name(const fs::path& root) {
  auto machine = read_state(root, kMachineState);
  if (!machine.ok()) return Fail(machine.error());
  const auto it = machine->find("user_name");
  if (it == machine->end() || !it->is_string()) return std::string("User");
  return it->get<std::string>();
}

fs::path user_profile_folder(const fs::path& root, const std::string& user) {
  return root / "Users" / path_from_utf8(user);
}

}  // namespace zintrel::platform::sim
