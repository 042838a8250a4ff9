// powershell.exe, as far as the driver audit and driver updates use it: the class list and the
// per-class query of the signed drivers, and the Windows Update search and installation, each
// matched by its exact text around the one value it carries. The per-class query takes only a
// class name of letters, digits, "-" and "_"; the install script only a Base64 literal. A script
// of any other shape is not taken here.
//
// Drivers, offered updates and install outcomes come from the state file "drivers"
// (platform/sim/state/sim_drivers.h). Like WQL, the class filter ignores ASCII case.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/base64.h"
#include "common/json_write.h"
#include "common/text.h"
#include "common/utf.h"
#include "platform/environment.h"
#include "platform/registry.h"
#include "platform/sim/state/sim_drivers.h"
#include "platform/sim/state/sim_pc.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

// Matched only as this whole text; list_classes answers it from the state.
constexpr std::string_view kClassList =
    "(Get-CimInstance Win32_PnPSignedDriver -ErrorAction SilentlyContinue | Select-Object "
    "-ExpandProperty DeviceClass -Unique | Where-Object { $_ }) -join ','";

// The per-class query is read as kClassQueryStart, then the class name, then kClassQueryEnd. The
// name is the only variable part and must consist of class_char characters.
constexpr std::string_view kClassQueryStart =
    "$d = @(Get-CimInstance Win32_PnPSignedDriver -Filter \"DeviceClass='";
constexpr std::string_view kClassQueryEnd =
    "'\" -ErrorAction SilentlyContinue); $inbox = @($d | Where-Object { $_.DriverProviderName "
    "-match '^(Microsoft|Standard|Generic|\\(Standard)' }).Count; $rows = @($d | Where-Object { "
    "$_.DriverDate -and $_.DeviceName -and $_.DriverProviderName -and $_.DriverProviderName "
    "-notmatch '^(Microsoft|Standard|Generic|\\(Standard)' } | ForEach-Object { "
    "[pscustomobject]@{ device = $_.DeviceName; version = $_.DriverVersion; date = "
    "$_.DriverDate.ToString('yyyy-MM-dd'); ageDays = [int]((Get-Date) - "
    "$_.DriverDate).TotalDays; class = $_.DeviceClass; provider = $_.DriverProviderName } }); "
    "[pscustomobject]@{ inbox = $inbox; seen = $d.Count; rows = @($rows) } | ConvertTo-Json "
    "-Depth 4 -Compress";

// Shared by the search and install scripts; both are matched with this block inserted at a fixed
// place.
constexpr std::string_view kSearcherSetup =
    "$s = New-Object -ComObject Microsoft.Update.Session; $sr = $s.CreateUpdateSearcher(); "
    "$sr.ServerSelection = 3; $sr.ServiceID = '7971f918-a847-4430-9279-4a52d1efe18d'; "
    "$r = $sr.Search(\"IsInstalled=0 and Type='Driver'\"); ";

constexpr std::string_view kSearchRest =
    "$rows = @($r.Updates | ForEach-Object { [pscustomobject]@{ title = $_.Title; sizeMb = "
    "[math]::Round($_.MaxDownloadSize / 1MB, 1) } }); [pscustomobject]@{ updates = @($rows); "
    "error = $null } | ConvertTo-Json -Depth 4 -Compress } catch { [pscustomobject]@{ updates "
    "= @(); error = $_.Exception.Message } | ConvertTo-Json -Depth 4 -Compress }";

// The install script is kInstallStart, the Base64 payload, then kInstallWanted, kSearcherSetup and
// kInstallRest joined in that order.
constexpr std::string_view kInstallStart =
    "$ErrorActionPreference='Stop'; $wanted = "
    "[System.Text.Encoding]::UTF8.GetString([Convert]::FromBase64String('";
constexpr std::string_view kInstallWanted =
    "')) | ConvertFrom-Json; $wantedSet = New-Object System.Collections.Generic.HashSet[string]; "
    "foreach ($t in $wanted) { $null = $wantedSet.Add($t) } ";
constexpr std::string_view kInstallRest =
    "$picked = New-Object -ComObject Microsoft.Update.UpdateColl; foreach ($u in $r.Updates) { "
    "if ($wantedSet.Contains($u.Title)) { $null = $picked.Add($u) } } if ($picked.Count -eq 0) "
    "{ [pscustomobject]@{ installed = 0; failed = $wantedSet.Count; reboot = $false } | "
    "ConvertTo-Json -Compress; exit 0 } $d = $s.CreateUpdateDownloader(); $d.Updates = "
    "$picked; $null = $d.Download(); $ready = New-Object -ComObject "
    "Microsoft.Update.UpdateColl; foreach ($u in $picked) { if ($u.IsDownloaded) { $null = "
    "$ready.Add($u) } } if ($ready.Count -eq 0) { [pscustomobject]@{ installed = 0; failed = "
    "$picked.Count; reboot = $false } | ConvertTo-Json -Compress; exit 0 } $i = "
    "$s.CreateUpdateInstaller(); $i.Updates = $ready; $res = $i.Install(); $ok = 0; $bad = 0; "
    "for ($n = 0; $n -lt $ready.Count; $n++) { if ($res.GetUpdateResult($n).ResultCode -eq 2) "
    "{ $ok++ } else { $bad++ } } $notFound = $picked.Count -lt $wantedSet.Count; "
    "[pscustomobject]@{ installed = $ok; failed = ($bad + [int]$notFound * ($wantedSet.Count - "
    "$picked.Count)); reboot = $res.RebootRequired } | ConvertTo-Json -Compress";

int print_json(const Json& value) {
  // If the value cannot be written, "null" is printed; either way the exit code is 0.
  auto text = write_json(value, JsonLayout::compact);
  print_output((text.ok() ? *text : std::string("null")) + "\r\n");
  return 0;
}

int fail(std::string_view text) {
  print_error(std::string(text) + "\r\n");
  return 1;
}

Json drivers_state(const ToolCall& call) {
  auto state = platform::sim::read_state(call.root, platform::sim::kDriversState);
  // A missing, unreadable or non-object file acts as an empty object, so every lookup below finds
  // nothing.
  return state.ok() && state->is_object() ? std::move(*state) : Json::object();
}

std::string text_of(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  // Missing keys and non-string values both read as the empty string.
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<std::string> error_of(const Json& state, std::string_view key) {
  const std::string text = text_of(state, key);
  // An empty error string counts as no error, so only a non-empty text makes a command fail.
  if (text.empty()) return std::nullopt;
  return text;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Months are counted from March, so January and February belong to the previous year. Traced for
  // the first day of 1970: y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, so 4 × 146097 +
  // 135080 − 719468 = 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Seconds since 1970 of "yyyy-MM-dd" or "yyyy-MM-ddTHH:mm:ss", read as the PC's local time.
std::optional<std::int64_t> local_seconds(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // sscanf returns 3 when only the date matched and 6 for the full form. Any other count,
  // including a partial time, is refused, and unmatched time fields stay 0.
  const int fields = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s);
  if (fields != 3 && fields != 6) return std::nullopt;
  // No time zone offset is applied.
  return days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

// The PC's clock runs on UTC.
std::int64_t now_seconds(const Json& state) {
  // A readable "now" entry in the state fixes the clock; without one, the host's system clock is
  // used.
  if (auto fixed = local_seconds(text_of(state, "now"))) return *fixed;
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool is_inbox(const std::string& provider) {
  // Mirrors the script's -match on the same four prefixes, which ignores case. "microsoft corp"
  // counts as inbox; an empty provider never does.
  for (const std::string_view prefix : {"Microsoft", "Standard", "Generic", "(Standard"}) {
    if (provider.size() >= prefix.size() &&
        equals_ignoring_ascii_case(std::string_view(provider).substr(0, prefix.size()), prefix)) {
      return true;
    }
  }
  return false;
}

Json or_null(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  // A missing key gives JSON null, which is printed as null.
  return it != object.end() ? *it : Json();
}

int list_classes(const ToolCall& call) {
  const Json state = drivers_state(call);
  if (auto error = error_of(state, "cim_error")) return fail(*error);
  std::vector<std::string> classes;
  // Classes keep the order in which they first appear. Duplicates are dropped by exact comparison
  // and empty classes are skipped, so "Net", "Display", "Net" gives "Net,Display".
  for (const Json& driver : state.value("drivers", Json::array())) {
    const std::string device_class = text_of(driver, "class");
    if (device_class.empty()) continue;
    if (std::find(classes.begin(), classes.end(), device_class) == classes.end()) {
      classes.push_back(device_class);
    }
  }
  std::string joined;
  for (const std::string& device_class : classes) {
    if (!joined.empty()) joined += ',';
    joined += device_class;
  }
  // With no classes the output is an empty line, and the exit code is still 0.
  print_output(joined + "\r\n");
  return 0;
}

int query_class(const ToolCall& call, std::string_view wanted) {
  const Json state = drivers_state(call);
  if (auto error = error_of(state, "cim_error")) return fail(*error);
  const std::int64_t now = now_seconds(state);
  std::uint64_t seen = 0;
  std::uint64_t inbox = 0;
  Json rows = Json::array();
  for (const Json& driver : state.value("drivers", Json::array())) {
    if (!equals_ignoring_ascii_case(text_of(driver, "class"), wanted)) continue;
    // seen counts every driver of the class, including inbox drivers and drivers later skipped for
    // a missing date, device or provider.
    ++seen;
    const std::string provider = text_of(driver, "provider");
    // Inbox drivers are only counted; they never appear as rows.
    if (is_inbox(provider)) {
      ++inbox;
      continue;
    }
    const auto date = local_seconds(text_of(driver, "date"));
    // A row needs a parseable date, a device name and a provider; any other driver is left out of
    // rows but stays in seen.
    if (!date || text_of(driver, "device").empty() || provider.empty()) continue;
    // [int] rounds half to even.
    const double days = static_cast<double>(now - *date) / 86400.0;
    rows.push_back(Json{{"device", driver["device"]},
                        {"version", or_null(driver, "version")},
                        {"date", text_of(driver, "date")},
                        {"ageDays", static_cast<std::int64_t>(std::nearbyint(days))},
                        {"class", driver["class"]},
                        {"provider", provider}});
  }
  return print_json(Json{{"inbox", inbox}, {"seen", seen}, {"rows", std::move(rows)}});
}

Json size_in_mb(const Json& update) {
  const auto it = update.find("size_bytes");
  // A missing or non-numeric size gives null.
  if (it == update.end() || !it->is_number()) return Json();
  // Rounded to one decimal: 1572864 bytes is 1.5, and 3145728 bytes is 3.0, which is returned as
  // the integer 3.
  const double rounded = std::round(it->get<double>() / 1048576.0 * 10.0) / 10.0;
  // PowerShell prints a whole double without a fraction.
  if (rounded == std::floor(rounded)) return static_cast<std::int64_t>(rounded);
  return rounded;
}

int search(const ToolCall& call) {
  const Json state = drivers_state(call);
  // An update error still exits 0, with JSON that carries an empty list and the error text, as the
  // script's catch block prints.
  if (auto error = error_of(state, "update_error")) {
    return print_json(Json{{"updates", Json::array()}, {"error", *error}});
  }
  Json updates = Json::array();
  for (const Json& update : state.value("updates", Json::array())) {
    // Every offered update is listed, with null for a missing title.
    updates.push_back(Json{{"title", or_null(update, "title")}, {"sizeMb", size_in_mb(update)}});
  }
  return print_json(Json{{"updates", std::move(updates)}, {"error", nullptr}});
}

void mark_reboot_required(const ToolCall& call) {
  // The variable is set first so that system_registry() refers to this call's root; a failure to
  // create the key is ignored.
  platform::set_env("ZINTREL_SIM_ROOT", path_to_utf8(call.root));
  (void)platform::system_registry().create_key(platform::RegistryHive::local_machine,
                                               platform::sim::kRebootRequiredKey);
}

int install(const ToolCall& call, std::string_view base64) {
  auto bytes = base64_decode(base64);
  // Bad Base64, or text that is not a JSON array, fails with exit code 1 before the state is
  // touched.
  if (!bytes.ok()) return fail("Exception calling \"FromBase64String\": " + bytes.error());
  // Parsed without exceptions; invalid JSON gives a value that is not an array.
  const Json wanted = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (!wanted.is_array()) return fail("ConvertFrom-Json : Invalid JSON primitive.");
  std::set<std::string> wanted_set;
  for (const Json& title : wanted) {
    // Non-string titles are skipped and duplicates collapse, as in the script's HashSet.
    if (title.is_string()) wanted_set.insert(title.get<std::string>());
  }

  std::uint64_t picked = 0;
  std::uint64_t installed = 0;
  std::uint64_t bad = 0;
  bool reboot = false;
  std::optional<std::string> error;
  auto changed = platform::sim::update_state(
      call.root, platform::sim::kDriversState, [&](Json& state) -> Status {
        if (!state.is_object()) state = Json::object();
        // The request is recorded before the update_error check, so it is kept even when the
        // install then fails.
        state["install_requests"].push_back(wanted);
        if ((error = error_of(state, "update_error"))) return Ok();
        Json remaining = Json::array();
        for (const Json& update : state.value("updates", Json::array())) {
          // Updates that were not asked for stay offered, untouched.
          if (!wanted_set.contains(text_of(update, "title"))) {
            remaining.push_back(update);
            continue;
          }
          ++picked;
          const std::string outcome = text_of(update, "outcome");
          // "installed" and "needs_restart" both count as installed and leave the offer list. Any
          // other outcome, including none, counts as failed and stays offered.
          if (outcome == "installed" || outcome == "needs_restart") {
            ++installed;
            reboot = reboot || outcome == "needs_restart";
          } else {
            ++bad;
            remaining.push_back(update);
          }
        }
        state["updates"] = std::move(remaining);
        return Ok();
      });
  if (!changed.ok()) return fail(changed.error());
  if (error) return fail(*error);
  // The reboot mark is made only after the state update has succeeded.
  if (reboot) mark_reboot_required(call);
  // Wanted titles that matched no offered update count as failed. Asking for three, of which two
  // are offered and one installs, gives installed 1 and failed 2.
  const std::uint64_t not_found = wanted_set.size() - picked;
  // When nothing is picked, every wanted title is reported as failed, with no reboot.
  if (picked == 0) {
    return print_json(Json{{"installed", 0}, {"failed", wanted_set.size()}, {"reboot", false}});
  }
  return print_json(
      Json{{"installed", installed}, {"failed", bad + not_found}, {"reboot", reboot}});
}

// The text between `start` and `end`, when the script is exactly that.
std::optional<std::string_view> between(std::string_view script, std::string_view start,
                                        std::string_view end) {
  // The size test ensures start and end cannot overlap, so the text in between never has a
  // negative length.
  if (script.size() < start.size() + end.size() || !script.starts_with(start) ||
      !script.ends_with(end)) {
    return std::nullopt;
  }
  return script.substr(start.size(), script.size() - start.size() - end.size());
}

bool only(std::string_view text, bool (*allowed)(char)) {
  // An empty value is refused.
  return !text.empty() && std::all_of(text.begin(), text.end(), allowed);
}

bool class_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

bool base64_char(char c) {
  // Letters and digits plus '+', '/' and '='; the '-' and '_' that class names allow are excluded.
  return class_char(c) ? c != '-' && c != '_' : c == '+' || c == '/' || c == '=';
}

std::optional<int> run_drivers_script(const ToolCall& call) {
  const std::vector<std::string>& a = call.arguments;
  if (a.size() != 4 || a[0] != "-NoProfile" || a[1] != "-NonInteractive" || a[2] != "-Command") {
    return std::nullopt;
  }
  const std::string_view script = a[3];
  if (script == kClassList) return list_classes(call);
  // Limiting the class name to class_char keeps quotes and further script out of the one variable
  // part.
  if (auto device_class = between(script, kClassQueryStart, kClassQueryEnd);
      device_class && only(*device_class, class_char)) {
    return query_class(call, *device_class);
  }
  // The search script is the fixed try-block prefix, kSearcherSetup and kSearchRest, compared
  // whole.
  if (script == std::string("$ErrorActionPreference='Stop'; try { ")
                    .append(kSearcherSetup)
                    .append(kSearchRest)) {
    return search(call);
  }
  // The install's end text is kInstallWanted, kSearcherSetup and kInstallRest, and the payload
  // between must consist of Base64 characters only.
  if (auto payload =
          between(script, kInstallStart,
                  std::string(kInstallWanted).append(kSearcherSetup).append(kInstallRest));
      payload && only(*payload, base64_char)) {
    return install(call, *payload);
  }
  // Any other script yields nullopt.
  return std::nullopt;
}

constexpr Handler kDriverHandlers[] = {run_drivers_script};

}  // namespace

std::span<const Handler> powershell_drivers_handlers() { return kDriverHandlers; }

}  // namespace zintrel::sim_tool
