/*
 * Drives the Windows Update Agent through generated PowerShell scripts to search for driver
 * updates and install them by title, and reads the scripts' JSON back into records. Both scripts
 * run through run_windows_update_script, then driver_update_search_from_output or
 * parse_install_result read the output. The titles to install pass as Base64 of a compact JSON
 * array, embedded in the install script and also used as the elevated job's payload, which
 * parse_driver_update_payload decodes again. kDriverUpdateJob ties payload parsing, the install
 * work and the outcome file's serialization together for run_job and run_job_elevated.
 */
#include "drivers/driver_updates.h"

#include <cmath>
#include <set>
#include <utility>

#include "common/base64.h"
#include "common/text.h"
#include "common/utf.h"
#include "handover/elevated_job.h"
#include "system_tools/powershell.h"

namespace zintrel {
namespace {

// The Microsoft Update service: every search names it, so drivers are offered too.
constexpr std::string_view kSearcherSetup =
    "$s = New-Object -ComObject Microsoft.Update.Session; $sr = $s.CreateUpdateSearcher(); "
    "$sr.ServerSelection = 3; $sr.ServiceID = '7971f918-a847-4430-9279-4a52d1efe18d'; "
    "$r = $sr.Search(\"IsInstalled=0 and Type='Driver'\"); ";

// Builds the compact JSON array shared by the install script and the payload; write_json can fail,
// and then "[]" is used, so the script sees no wanted titles.
std::string compact_title_list(const std::vector<std::string>& titles) {
  Json list = Json::array();
  for (const std::string& title : titles) list.push_back(title);
  // Titles arrive as JSON strings or from the payload's strict reader, so they are UTF-8; a
  // title that is not is dropped to an empty list rather than put into the script raw.
  return write_json(list, JsonLayout::compact).value_or("[]");
}

// A search that failed as a whole: no updates, and the text as `error`.
DriverUpdateSearch search_failure(std::string text) { return {{}, std::move(text)}; }

// "invalid UTF-8 sequence at byte <n>", or nullopt for valid text.
std::optional<std::string> utf8_fault(std::string_view bytes) {
  // Walks the text one decoded character at a time and stops at the first bad one. For the bytes
  // "ab\xFF", it reports byte 2, the offset where that sequence starts.
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Char c = decode_utf8_char(bytes, at);
    if (c.code_point < 0) return "invalid UTF-8 sequence at byte " + std::to_string(at);
    at += c.length;
  }
  return std::nullopt;
}

// All or nothing: the first element that is not a string fails the whole list, with that element's
// JSON error.
JsonResult<std::vector<std::string>> string_list(const JsonValue& value) {
  if (value.kind() != JsonKind::array) return Fail(json_invalid_type(value, "a sequence"));
  std::vector<std::string> items;
  for (const JsonValue& item : value.items()) {
    JsonResult<std::string> text = json_string(item);
    if (!text.ok()) return Fail(std::move(text).error());
    items.push_back(std::move(*text));
  }
  return items;
}

// Adapts install_updates_by_title to the job's work signature; the progress sink is not used
// because the job declares no progress.
Result<InstallOutcome> install_listed_titles(const std::vector<std::string>& titles,
                                             const ProgressSink<NoProgress>&) {
  return install_updates_by_title(titles);
}

// An install in this process records no entry; the instance records "driver-update" on
// "windows-update".
constexpr ElevatedJob<std::vector<std::string>, InstallOutcome> kDriverUpdateJob{
    .flag = "--elevated-driverupdate",
    .parse_payload = parse_driver_update_payload,
    .payload_text = driver_update_payload,
    .work = install_listed_titles,
    .serialize = serialize_install_outcome,
    .deserialize = deserialize_install_outcome,
    .result_file_name = kDriverUpdateOutcomeFileName,
    .progress = std::nullopt,
    .audit = JobAudit{"driver-update", "windows-update", /*in_process=*/false},
    .read_error_prefix = "the elevated install left no result: ",
    .parse_error_prefix = "unreadable install result: ",
};

}  // namespace

// Non-empty standard output wins even when the exit code is not 0, so a script that printed its
// JSON and then failed still gets read. Standard error is used only when standard output is empty
// and the exit code is not 0.
Result<std::string> run_windows_update_script(const std::string& script) {
  Result<ToolOutput> output = run_powershell_script(script);
  if (!output.ok()) return Fail("could not run PowerShell: " + output.error());
  std::string text = powershell_text(output->stdout_bytes);
  if (!text.empty() || output->exit_code == 0) return text;
  return Fail(powershell_text(output->stderr_bytes));
}

// Both branches print exactly one compressed JSON object, so the reader gets either the update
// list with a null error, or an empty list with the exception's message. sizeMb is MaxDownloadSize
// in MB rounded to one decimal, e.g. 1572864 bytes gives 1.5.
std::string driver_update_search_script() {
  std::string script = "$ErrorActionPreference='Stop'; try { ";
  script.append(kSearcherSetup);
  script.append(
      "$rows = @($r.Updates | ForEach-Object { [pscustomobject]@{ title = $_.Title; sizeMb = "
      "[math]::Round($_.MaxDownloadSize / 1MB, 1) } }); [pscustomobject]@{ updates = @($rows); "
      "error = $null } | ConvertTo-Json -Depth 4 -Compress } catch { [pscustomobject]@{ updates "
      "= @(); error = $_.Exception.Message } | ConvertTo-Json -Depth 4 -Compress }");
  return script;
}

std::string driver_update_payload(const std::vector<std::string>& titles) {
  return base64_encode(compact_title_list(titles));
}

// The titles are decoded from Base64 and JSON, never spliced in as text, and go into a HashSet, so
// duplicates collapse. Only offered updates whose title matches exactly are picked, and only those
// that finished downloading are installed. ResultCode 2 counts as installed and every other code
// as failed. If nothing matches or nothing downloads, it prints installed 0 and exits 0.
std::string driver_install_script(const std::vector<std::string>& titles) {
  std::string script =
      "$ErrorActionPreference='Stop'; $wanted = "
      "[System.Text.Encoding]::UTF8.GetString([Convert]::FromBase64String('";
  script.append(driver_update_payload(titles));
  script.append(
      "')) | ConvertFrom-Json; $wantedSet = New-Object "
      "System.Collections.Generic.HashSet[string]; foreach ($t in $wanted) { $null = "
      "$wantedSet.Add($t) } ");
  script.append(kSearcherSetup);
  script.append(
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
      "$picked.Count)); reboot = $res.RebootRequired } | ConvertTo-Json -Compress");
  return script;
}

// Only a string title is required. sizeMb becomes a double from an unsigned, signed or floating
// JSON number and stays nullopt for any other kind.
std::optional<DriverUpdate> driver_update_from_json(const JsonValue& element) {
  const JsonValue* title = script_member(element, "title");
  if (!title || title->kind() != JsonKind::string) return std::nullopt;
  DriverUpdate update{std::string(trim_ascii_whitespace(title->as_string())), std::nullopt};
  if (const JsonValue* size = script_member(element, "sizeMb")) {
    switch (size->kind()) {
      case JsonKind::unsigned_integer:
        update.size_mb = static_cast<double>(size->as_unsigned());
        break;
      case JsonKind::integer: update.size_mb = static_cast<double>(size->as_int()); break;
      case JsonKind::floating: update.size_mb = size->as_double(); break;
      default: break;
    }
  }
  return update;
}

// A search that ran keeps its script-reported error and any updates together. A non-string `error`
// is ignored, and elements without a string title are skipped.
DriverUpdateSearch driver_update_search_from_output(const Result<std::string>& output) {
  if (!output.ok()) return search_failure(output.error());
  if (output->empty()) return search_failure("Windows Update returned nothing");
  JsonResult<JsonValue> parsed = parse_json(*output);
  if (!parsed.ok()) return search_failure("unexpected update data: " + parsed.error().text());
  DriverUpdateSearch search;
  if (const JsonValue* error = script_member(*parsed, "error");
      error && error->kind() == JsonKind::string) {
    search.error = error->as_string();
  }
  for (const JsonValue* element : script_list(script_member(*parsed, "updates"))) {
    if (auto update = driver_update_from_json(*element)) search.updates.push_back(*update);
  }
  return search;
}

DriverUpdateSearch search_driver_updates() {
  return driver_update_search_from_output(run_windows_update_script(driver_update_search_script()));
}

// The script's own `failed` is not read. `failed` is derived from the distinct count, and the
// bound check keeps the unsigned subtraction from wrapping. Example: 2 distinct titles and
// installed 1 give failed 1; installed 3 is rejected.
Result<InstallOutcome> parse_install_result(std::string_view output,
                                            std::uint64_t distinct_titles) {
  auto fault = [](const JsonError& error) {
    return Fail("unexpected driver install result: " + error.text());
  };
  JsonResult<JsonValue> parsed = parse_json(trim_ascii_whitespace(output));
  if (!parsed.ok()) return fault(parsed.error());
  auto fields = JsonObjectReader::open(*parsed, "struct ResultFields", {"installed", "reboot"});
  if (!fields.ok()) return fault(fields.error());
  JsonResult<std::uint64_t> installed = fields->required_u64("installed");
  if (!installed.ok()) return fault(installed.error());
  JsonResult<bool> reboot = fields->required_bool("reboot");
  if (!reboot.ok()) return fault(reboot.error());
  if (*installed > distinct_titles) {
    return Fail("driver install result exceeds the requested update count");
  }
  return InstallOutcome{*installed, distinct_titles - *installed, *reboot};
}

// The empty list returns before any PowerShell starts. Duplicates are counted once, matching the
// script's HashSet: ["A", "A", "B"] counts as 2 requested titles.
Result<InstallOutcome> install_updates_by_title(const std::vector<std::string>& titles) {
  if (titles.empty()) return InstallOutcome{};
  Result<std::string> output = run_windows_update_script(driver_install_script(titles));
  if (!output.ok()) return Fail(std::move(output).error());
  const std::set<std::string> distinct(titles.begin(), titles.end());
  return parse_install_result(*output, distinct.size());
}

Result<InstallOutcome> install_driver_updates(host::AppHandle& app,
                                              const std::vector<std::string>& titles,
                                              const ElevationAccess& elevation) {
  // Only the non-elevated empty case returns here, which avoids launching the elevated instance
  // for nothing. Every other case goes through run_job.
  if (!elevation.is_elevated() && titles.empty()) return InstallOutcome{};
  return run_job(app, elevation, kDriverUpdateJob, titles);
}

// The checks run in order: Base64, then UTF-8, then JSON that must be an array of strings. Each
// stage gets its own error prefix.
Result<std::vector<std::string>> parse_driver_update_payload(std::string_view payload) {
  Result<std::vector<std::uint8_t>> bytes = base64_decode(payload);
  if (!bytes.ok()) return Fail("unreadable driver update payload: " + bytes.error());
  const std::string text(bytes->begin(), bytes->end());
  if (auto fault = utf8_fault(text)) return Fail("driver update payload not utf-8: " + *fault);
  JsonResult<JsonValue> parsed = parse_json(text);
  // A parse failure is wrapped into the list's result type, so bad JSON and a wrong shape both
  // report as "not json".
  JsonResult<std::vector<std::string>> titles =
      parsed.ok() ? string_list(*parsed)
                  : JsonResult<std::vector<std::string>>(Fail(parsed.error()));
  if (!titles.ok()) return Fail("driver update payload not json: " + titles.error().text());
  return std::move(*titles);
}

// When the work fails, its status is returned and write_result_file is never reached, so no
// outcome file is written.
Status install_driver_updates_elevated(const std::filesystem::path& data_dir,
                                       const std::string& payload) {
  ElevatedWorkOutcome work = run_job_elevated(kDriverUpdateJob, data_dir, payload);
  if (!work.result.ok()) return work.result;
  return work.write_result_file();
}

ElevatedOperation driver_update_row() { return elevated_row(kDriverUpdateJob); }

// size_mb is written as null when it is absent or not finite, because JSON has no NaN or infinity.
Json serialize_driver_update_search(const DriverUpdateSearch& search) {
  Json updates = Json::array();
  for (const DriverUpdate& update : search.updates) {
    const bool has_size = update.size_mb && std::isfinite(*update.size_mb);
    updates.push_back(
        Json{{"title", update.title}, {"size_mb", has_size ? Json(*update.size_mb) : Json()}});
  }
  return Json{{"updates", std::move(updates)},
              {"error", search.error ? Json(*search.error) : Json()}};
}

// The key names must match the three that deserialize_install_outcome requires, because this
// record is what the hand-over file carries.
Json serialize_install_outcome(const InstallOutcome& outcome) {
  return Json{{"installed", outcome.installed},
              {"failed", outcome.failed},
              {"reboot_required", outcome.reboot_required}};
}

// All three keys must be present and well typed. Unlike parse_install_result, `failed` is taken as
// written, with no check against `installed`.
JsonResult<InstallOutcome> deserialize_install_outcome(const JsonValue& value) {
  auto fields = JsonObjectReader::open(value, "struct InstallOutcome",
                                       {"installed", "failed", "reboot_required"});
  if (!fields.ok()) return Fail(std::move(fields).error());
  JsonResult<std::uint64_t> installed = fields->required_u64("installed");
  if (!installed.ok()) return Fail(std::move(installed).error());
  JsonResult<std::uint64_t> failed = fields->required_u64("failed");
  if (!failed.ok()) return Fail(std::move(failed).error());
  JsonResult<bool> reboot = fields->required_bool("reboot_required");
  if (!reboot.ok()) return Fail(std::move(reboot).error());
  return InstallOutcome{*installed, *failed, *reboot};
}

JsonResult<InstallOutcome> parse_install_outcome(std::string_view text) {
  JsonResult<JsonValue> parsed = parse_json(text);
  if (!parsed.ok()) return Fail(std::move(parsed).error());
  return deserialize_install_outcome(*parsed);
}

}  // namespace zintrel
