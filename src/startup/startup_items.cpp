/*
 * Lists the programs started at sign-in from the Run keys and the Startup folders, and switches
 * their approval by writing StartupApproved values. list_startup_items gathers both kinds of
 * source into one vector through list_run_key_items and list_startup_folder_items. Each of these
 * builds its rows with make_item, which reads the approval state as it creates the row. Only Run
 * rows are also checked for a missing program. set_startup_enabled writes through
 * write_startup_approved directly or, for HKLM without elevation, passes a "|"-joined payload to
 * the elevated instance, where change_startup_item_elevated parses it and reaches the same writer.
 */
#include "startup/startup_items.h"

#include <algorithm>

#include "audit/audit_log.h"
#include "common/json.h"
#include "common/text.h"
#include "common/time.h"
#include "common/unicode_case.h"
#include "common/utf.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRun32Key[] = "Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kApprovedRoot[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\";

// FILETIME of 1970-01-01, in 100-ns intervals since 1601.
constexpr std::uint64_t kUnixEpochFiletime = 116444736000000000ULL;

// Only the exact text "HKLM" selects the machine hive; any other scope, a misspelled one included,
// reads and writes the current user's hive.
platform::RegistryHive hive_of(std::string_view scope) {
  return scope == "HKLM" ? platform::RegistryHive::local_machine
                         : platform::RegistryHive::current_user;
}

// Any location other than "folder" or "run32" falls through to the Run sub-key;
// set_startup_enabled and change_startup_item_elevated check the location with is_known_location
// before reaching here.
std::string approved_key(std::string_view location) {
  if (location == "folder") return std::string(kApprovedRoot) + "StartupFolder";
  if (location == "run32") return std::string(kApprovedRoot) + "Run32";
  return std::string(kApprovedRoot) + "Run";
}

bool is_known_location(std::string_view location) {
  return location == "run" || location == "run32" || location == "folder";
}

// Data of any other registry type yields an empty command, which is_startup_command_orphaned then
// reports as not orphaned because the trimmed text is empty.
std::string run_command_text(const platform::RegistryData& data) {
  if (data.type != platform::kRegSz && data.type != platform::kRegExpandSz &&
      data.type != platform::kRegMultiSz) {
    return "";
  }
  // Unpaired surrogates become U+FFFD; the NULs that end the value go.
  std::string text = utf16le_to_utf8_lossy(data.bytes);
  // Multi-string values keep one string per line, so "a", NUL, "b" becomes "a\nb".
  if (data.type == platform::kRegMultiSz) std::replace(text.begin(), text.end(), '\0', '\n');
  return text;
}

// Left to right; nullopt when a named variable is unset.
std::optional<std::string> expand_variables(std::string_view text) {
  // Example: with TEMP set to C:\T, "%TEMP%\x.exe" copies the empty text before the first %,
  // appends C:\T for the name between the pair and resumes after the closing %, giving
  // "C:\T\x.exe".
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('%', at);
    const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
    // A lone % with no partner, or no % at all, ends the scan and the remainder is copied
    // unchanged, so "50%" stays "50%".
    if (close == std::string_view::npos) {
      out.append(text.substr(at));
      break;
    }
    out.append(text.substr(at, open - at));
    const auto value = platform::get_env(text.substr(open + 1, close - open - 1));
    if (!value) return std::nullopt;
    out += *value;
    at = close + 1;
  }
  return out;
}

StartupItem make_item(std::string name, std::string command, std::string_view scope,
                      std::string_view location) {
  StartupItem item;
  // The approval state is read before `name` is moved from, because read_startup_approved looks
  // the value up by that name; reordering would query a moved-from string.
  item.enabled = read_startup_approved(scope, location, name);
  item.name = std::move(name);
  item.command = std::move(command);
  item.scope = std::string(scope);
  item.location = std::string(location);
  item.requires_admin = scope == "HKLM";
  return item;
}

}  // namespace

Json serialize_startup_item(const StartupItem& item) {
  Json row = Json::object();
  row["name"] = item.name;
  row["command"] = item.command;
  row["scope"] = item.scope;
  row["location"] = item.location;
  row["enabled"] = item.enabled;
  row["requires_admin"] = item.requires_admin;
  row["orphaned"] = item.orphaned;
  return row;
}

// The five sources are read in a fixed order, and each item's sort key is computed once. The
// stable sort keeps that source order among names that lower-case alike, so an HKCU "App" stays
// before an HKLM "app".
std::vector<StartupItem> list_startup_items() {
  std::vector<StartupItem> items;
  list_run_key_items("HKCU", "run", items);
  list_run_key_items("HKLM", "run", items);
  list_run_key_items("HKLM", "run32", items);
  list_startup_folder_items("HKCU", items);
  list_startup_folder_items("HKLM", items);
  std::vector<std::pair<std::string, StartupItem>> keyed;
  keyed.reserve(items.size());
  for (StartupItem& item : items) keyed.emplace_back(to_lower_full(item.name), std::move(item));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  items.clear();
  for (auto& [key, item] : keyed) items.push_back(std::move(item));
  return items;
}

void list_run_key_items(std::string_view scope, std::string_view location,
                        std::vector<StartupItem>& items) {
  auto key = platform::system_registry().open_key(
      hive_of(scope), location == "run32" ? kRun32Key : kRunKey, platform::RegistryAccess::read);
  // A missing or unreadable key contributes no rows rather than an error, and so does a failed
  // listing of value names.
  if (!key.ok()) return;
  auto names = (*key)->value_names();
  if (!names.ok()) return;
  for (std::string& name : *names) {
    if (name.empty()) continue;
    auto data = (*key)->query_value(name);
    if (!data.ok()) continue;
    StartupItem item = make_item(std::move(name), run_command_text(*data), scope, location);
    item.orphaned = is_startup_command_orphaned(item.command);
    items.push_back(std::move(item));
  }
}

std::optional<fs::path> startup_folder_path(std::string_view scope) {
  const auto base = platform::get_env(scope == "HKLM" ? "ProgramData" : "APPDATA");
  if (!base) return std::nullopt;
  return path_from_utf8(*base) / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Startup";
}

void list_startup_folder_items(std::string_view scope, std::vector<StartupItem>& items) {
  const auto folder = startup_folder_path(scope);
  if (!folder) return;
  auto entries = platform::list_directory(*folder);
  if (!entries.ok()) return;
  for (const fs::path& entry : *entries) {
    const fs::path full = *folder / entry;
    auto info = platform::entry_info(full);
    if (!info.ok() || info->is_directory) continue;
    const std::string name = path_to_utf8(entry.filename());
    // Names that do not convert to valid UTF-8 are dropped, and desktop.ini is matched with ASCII
    // case folding, so "Desktop.INI" is dropped too.
    if (!is_valid_utf8(name) || equals_ignoring_ascii_case(name, "desktop.ini")) continue;
    items.push_back(make_item(name, path_to_utf8(full), scope, "folder"));
  }
}

bool is_startup_command_orphaned(std::string_view command) {
  // Example: for "\"C:\Apps\a b.exe\" -x" the path is the text between the quotes; for
  // "C:\Apps\tool.EXE /run" it is everything up to and including the first ".exe", found
  // case-insensitively.
  const std::string_view text = trim_ascii_whitespace(command);
  if (text.empty()) return false;
  std::string_view path;
  if (text.front() == '"') {
    const std::string_view rest = text.substr(1);
    // An unclosed quote takes the rest of the text, since find gives npos and substr then runs to
    // the end.
    path = rest.substr(0, rest.find('"'));
  } else {
    const std::size_t exe = ascii_lower(text).find(".exe");
    if (exe == std::string::npos) return false;
    path = text.substr(0, exe + 4);
  }
  const auto expanded = expand_variables(path);
  if (!expanded) return false;
  const std::string_view trimmed = trim_ascii_whitespace(*expanded);
  if (trimmed.empty()) return false;
  const fs::path program = path_from_utf8(trimmed);
  // A bare name such as "app.exe" has no folder part and is not looked up on disk.
  if (!program.has_parent_path()) return false;
  auto exists = platform::entry_exists(program);
  // A failed existence check counts as orphaned, the same as a file confirmed missing.
  return !exists.ok() || !*exists;
}

bool read_startup_approved(std::string_view scope, std::string_view location,
                           std::string_view name) {
  auto key = platform::system_registry().open_key(hive_of(scope), approved_key(location),
                                                  platform::RegistryAccess::read);
  if (!key.ok()) return true;
  auto data = (*key)->query_value(name);
  if (!data.ok() || data->bytes.empty()) return true;
  // Only the lowest bit of the first byte decides, so the 2 written on enable reads back as
  // enabled and the 3 written on disable reads back as disabled.
  return (data->bytes.front() & 1) == 0;
}

std::vector<std::uint8_t> startup_approved_bytes(bool enabled, std::uint64_t unix_seconds) {
  std::vector<std::uint8_t> bytes(12, 0);
  bytes[0] = enabled ? 2 : 3;
  if (!enabled) {
    // Seconds become 100-ns ticks shifted to the 1601 epoch: Unix second 0 gives exactly
    // kUnixEpochFiletime, and each further second adds 10,000,000.
    const std::uint64_t filetime = unix_seconds * 10'000'000ULL + kUnixEpochFiletime;
    // Stored low byte first: byte 4 takes the lowest 8 bits and byte 11 the highest.
    for (int i = 0; i < 8; ++i) bytes[4 + i] = static_cast<std::uint8_t>(filetime >> (8 * i));
  }
  return bytes;
}

Status write_startup_approved(std::string_view scope, std::string_view location,
                              std::string_view name, bool enabled) {
  auto key = platform::system_registry().create_key(hive_of(scope), approved_key(location));
  if (!key.ok()) return Fail("could not open the startup registry key: " + key.error().text());
  const platform::RegistryData data{
      platform::kRegBinary, startup_approved_bytes(enabled, enabled ? 0 : unix_seconds_now())};
  if (auto set = (*key)->set_value(name, data); !set.ok()) {
    return Fail("could not update the startup state: " + set.error().text());
  }
  return Ok();
}

Status set_startup_enabled(std::string_view scope, std::string_view location, std::string_view name,
                           bool enabled, const ElevationAccess& elevation) {
  if (!is_known_location(location)) {
    return Fail("unknown startup location: " + std::string(location));
  }
  if (scope == "HKLM" && !elevation.is_elevated()) {
    // Example: disabling "App" in HKLM's run32 sends "HKLM|run32|0|App"; the name goes last so
    // that any "|" inside it survives parsing.
    return elevation.launch({kStartupChangeFlag, std::string(scope) + "|" + std::string(location) +
                                                     "|" + (enabled ? "1" : "0") + "|" +
                                                     std::string(name)});
  }
  Status written = write_startup_approved(scope, location, name, enabled);
  // The audit entry is appended whether the write succeeded or failed, and it carries the
  // resulting status.
  append_audit_entry("startup-change", std::string(name), written);
  return written;
}

Status change_startup_item_elevated(const std::string& payload) {
  std::vector<std::string_view> parts;
  std::string_view rest = payload;
  // At most the first three bars split fields; everything after the third bar, bars included, is
  // the name, so "HKCU|run|1|a|b" gives the name "a|b".
  while (parts.size() < 3) {
    const std::size_t bar = rest.find('|');
    if (bar == std::string_view::npos) break;
    parts.push_back(rest.substr(0, bar));
    rest.remove_prefix(bar + 1);
  }
  // Fewer than three bars, an empty scope or an empty name is rejected. An empty location fails
  // the next check, and any enabled field other than "1" means disable.
  if (parts.size() < 3 || parts[0].empty() || rest.empty()) {
    return Fail("invalid startup payload");
  }
  if (!is_known_location(parts[1])) return Fail("invalid startup location");
  return write_startup_approved(parts[0], parts[1], rest, parts[2] == "1");
}

ElevatedOperation startup_change_row() {
  return {kStartupChangeFlag, "startup-change", std::nullopt,
          [](const ElevatedRunContext&, const std::string& payload) {
            return ElevatedWorkOutcome{change_startup_item_elevated(payload), {}};
          }};
}

}  // namespace zintrel
