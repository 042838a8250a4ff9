#include "platform/sim/state/sim_startup.h"

#include <string>
#include <vector>

#include "common/utf.h"
#include "platform/files.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_registry_form.h"

namespace zintrel::platform::sim {
namespace fs = std::filesystem;
namespace {

constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRun32Key[] = "Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kApprovedKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\";

// 3, three zero bytes and a FILETIME (2024-03-01 12:00:00 UTC): switched off in Task Manager.
const RegistryData kDisabled{kRegBinary,
                             {3, 0, 0, 0, 0x00, 0xA0, 0x87, 0xFC, 0xCF, 0x6B, 0xDA, 0x01}};
const RegistryData kEnabled{kRegBinary, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};

fs::path startup_folder(const fs::path& base) {
  return base / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Startup";
}

fs::path roaming(const fs::path& root) {
  return user_profile_folder(root, user_name(root).value_or("User")) / "AppData" / "Roaming";
}

// The program files the Run values name and that exist.
std::vector<fs::path> present_programs(const fs::path& root) {
  return {root / "Program Files" / "Cloud Drive" / "clouddrive.exe",
          root / "Program Files" / "Audio Panel" / "panel.exe",
          root / "Program Files (x86)" / "Legacy Helper" / "helper.exe"};
}

std::string quoted(const fs::path& path) { return "\"" + path_to_utf8(path) + "\""; }

}  // namespace

fs::path program_data_folder(const fs::path& root) { return root / "ProgramData"; }

void add_default_startup_values(Json& hive, bool machine, const fs::path& root) {
  const std::vector<fs::path> programs = present_programs(root);
  // key_at may move sibling keys: look each key up again for every value.
  auto add = [&hive](std::string_view key, std::string_view name, const RegistryData& data) {
    registry_form::key_at(hive, key)["values"].push_back(registry_form::file_value(name, data));
  };
  const std::string approved_run = std::string(kApprovedKey) + "Run";
  if (machine) {
    add(kRunKey, "Audio Panel", registry_form::sz_data(path_to_utf8(programs[1]) + " -tray"));
    add(approved_run, "Audio Panel", kEnabled);
    add(kRun32Key, "Legacy Helper", registry_form::sz_data(quoted(programs[2])));
    add(std::string(kApprovedKey) + "StartupFolder", "Printer Monitor.lnk", kDisabled);
    return;
  }
  add(kRunKey, "Cloud Drive", registry_form::sz_data(quoted(programs[0]) + " /background"));
  add(kRunKey, "Old Updater",
      registry_form::sz_data(quoted(root / "Program Files" / "Old Updater" / "updater.exe") +
                             " --check"));
  add(approved_run, "Old Updater", kDisabled);
}

Status seed_startup_files(const fs::path& root) {
  std::vector<std::pair<fs::path, std::string>> files;
  for (const fs::path& program : present_programs(root)) files.emplace_back(program, "MZ");
  const fs::path user_folder = startup_folder(roaming(root));
  const fs::path machine_folder = startup_folder(program_data_folder(root));
  files.emplace_back(user_folder / "Notes.lnk", "L");
  files.emplace_back(user_folder / "Team site.url",
                     "[InternetShortcut]\r\nURL=https://intranet.example/team\r\n");
  files.emplace_back(user_folder / "desktop.ini", "[.ShellClassInfo]\r\n");
  files.emplace_back(machine_folder / "Printer Monitor.lnk", "L");
  for (const auto& [path, contents] : files) {
    if (auto made = platform::create_directories(path.parent_path()); !made.ok()) {
      return Fail(made.error().text());
    }
    if (auto written = platform::write_file(path, contents); !written.ok()) {
      return Fail(written.error().text());
    }
  }
  return Ok();
}

}  // namespace zintrel::platform::sim
