/*
 * Audits third-party Windows drivers through PowerShell: one script lists the device classes of
 * signed drivers, then one script per class prints that class's non-inbox drivers and two counts
 * as compact JSON. driver_audit sorts the classes by importance and emits a progress event before
 * each class and once at the end. Each row becomes a DriverAuditEntry with an age tier, an
 * optional vendor page and an importance flag, and the entries are then sorted. The runner is a
 * parameter, so scripts can be answered without PowerShell. A failing list script fails the audit,
 * while a class whose script fails or prints non-JSON only adds nothing.
 */
#include "drivers/driver_audit.h"

#include <algorithm>
#include <utility>

#include "common/json.h"
#include "common/text.h"
#include "system_tools/powershell.h"

namespace zintrel {
namespace {

// Providers whose drivers ship with Windows; the script counts them and lists none.
constexpr std::string_view kInboxPattern = "'^(Microsoft|Standard|Generic|\\(Standard)'";

// A substring of the provider name, matched after ASCII lower-casing, and the support page
// returned when it is found.
struct VendorPage {
  std::string_view marker;
  std::string_view url;
};

constexpr VendorPage kNvidia{"nvidia", "https://www.nvidia.com/Download/index.aspx"};
constexpr VendorPage kAmd{"advanced micro devices", "https://www.amd.com/en/support"};
constexpr VendorPage kIntel{"intel",
                            "https://www.intel.com/content/www/us/en/download-center/home.html"};
constexpr VendorPage kRealtek{"realtek", "https://www.realtek.com/en/downloads"};
constexpr VendorPage kLogitech{"logitech",
                               "https://support.logi.com/hc/en-us/categories/360001464173"};

bool is_ascii_alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Splits on commas, trims each piece and drops the empty ones: " NET, ,DISPLAY" gives NET and
// DISPLAY, and empty output gives no classes.
std::vector<std::string> split_class_list(std::string_view output) {
  std::vector<std::string> classes;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = output.find(',', start);
    const std::string_view piece = trim_ascii_whitespace(output.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (!piece.empty()) classes.emplace_back(piece);
    if (comma == std::string_view::npos) return classes;
    start = comma + 1;
  }
}

// A count the script printed: a non-negative integer, else 0.
std::uint64_t count_member(const JsonValue& object, std::string_view key) {
  const JsonValue* count = script_member(object, key);
  // A missing key or a value of any other kind reads as 0 instead of failing the class.
  return count && count->kind() == JsonKind::unsigned_integer ? count->as_unsigned() : 0;
}

void emit_progress(host::AppHandle& app, std::uint64_t done, std::uint64_t total,
                   const std::string& device_class) {
  Json payload{{"done", done}, {"total", total}, {"class", device_class}};
  Result<std::string> text = write_json(payload, JsonLayout::compact);
  // A payload that fails to serialize is dropped, so progress reporting never fails the audit.
  if (text.ok()) app.emit(kDriverScanProgressEvent, std::move(*text));
}

// Adds what one class's output holds; output that is not JSON adds nothing.
void add_class_output(const std::string& output, const std::string& device_class,
                      DriverAudit& audit) {
  // Empty output is skipped without being parsed.
  if (output.empty()) return;
  JsonResult<JsonValue> parsed = parse_json(output);
  if (!parsed.ok()) return;
  // Rows without a text device, a text provider or a usable age are dropped by
  // driver_row_to_entry; the inbox and seen counts are added either way.
  for (const JsonValue* row : script_list(script_member(*parsed, "rows"))) {
    if (auto entry = driver_row_to_entry(*row, device_class)) {
      audit.entries.push_back(std::move(*entry));
    }
  }
  audit.excluded_inbox += count_member(*parsed, "inbox");
  audit.total_scanned += count_member(*parsed, "seen");
}

}  // namespace

Result<std::string> run_driver_script(const std::string& script) {
  Result<ToolOutput> output = run_powershell_script(script);
  if (!output.ok()) return Fail("could not run PowerShell: " + output.error());
  // On a non-zero exit, the script's standard error text becomes the failure; otherwise standard
  // output is the result.
  if (output->exit_code != 0) return Fail(powershell_text(output->stderr_bytes));
  return powershell_text(output->stdout_bytes);
}

std::string driver_class_list_script() {
  // Prints the distinct, non-empty device classes joined by commas, the form split_class_list
  // reads.
  return "(Get-CimInstance Win32_PnPSignedDriver -ErrorAction SilentlyContinue | Select-Object "
         "-ExpandProperty DeviceClass -Unique | Where-Object { $_ }) -join ','";
}

std::string driver_class_script(std::string_view device_class) {
  // The class goes into a single-quoted filter inside a double-quoted PowerShell string, which is
  // why driver_audit checks it with is_queryable_driver_class first.
  std::string script = "$d = @(Get-CimInstance Win32_PnPSignedDriver -Filter \"DeviceClass='";
  script.append(device_class);
  script.append(
      "'\" -ErrorAction SilentlyContinue); $inbox = @($d | Where-Object { "
      "$_.DriverProviderName -match ");
  // The inbox pattern used for the count is the same one that excludes rows below, so no driver
  // counted as inbox is also listed as a row.
  script.append(kInboxPattern);
  script.append(
      " }).Count; $rows = @($d | Where-Object { $_.DriverDate -and $_.DeviceName -and "
      "$_.DriverProviderName -and $_.DriverProviderName -notmatch ");
  script.append(kInboxPattern);
  // Each row holds device, version, date as yyyy-MM-dd, age in whole days, class and provider; the
  // outer object adds the inbox and seen counts that add_class_output reads.
  script.append(
      " } | ForEach-Object { [pscustomobject]@{ device = $_.DeviceName; version = "
      "$_.DriverVersion; date = $_.DriverDate.ToString('yyyy-MM-dd'); ageDays = [int]((Get-Date) "
      "- $_.DriverDate).TotalDays; class = $_.DeviceClass; provider = $_.DriverProviderName } }); "
      "[pscustomobject]@{ inbox = $inbox; seen = $d.Count; rows = @($rows) } | ConvertTo-Json "
      "-Depth 4 -Compress");
  return script;
}

bool is_queryable_driver_class(std::string_view device_class) {
  // Only ASCII letters, digits, '-' and '_' pass; an empty string passes too, since all_of holds
  // on an empty range.
  return std::all_of(device_class.begin(), device_class.end(),
                     [](char c) { return is_ascii_alnum(c) || c == '-' || c == '_'; });
}

int driver_class_rank(std::string_view device_class) {
  // A lower rank sorts first, and rank 6 marks a class as not important.
  if (device_class == "DISPLAY") return 0;
  if (device_class == "NET") return 1;
  if (device_class == "MEDIA") return 2;
  if (device_class == "HDC" || device_class == "SCSIADAPTER") return 3;
  if (device_class == "BLUETOOTH") return 4;
  if (device_class == "SYSTEM") return 5;
  return 6;
}

std::string driver_age_tier(std::int64_t age_days) {
  // Boundaries: 730 days is current, 731 and 1460 are aging, and 1461 is stale.
  if (age_days < 731) return "current";
  if (age_days <= 1460) return "aging";
  return "stale";
}

std::optional<std::string> vendor_support_url(std::string_view provider) {
  const std::string lower = ascii_lower(provider);
  auto has = [&](std::string_view marker) { return lower.find(marker) != std::string::npos; };
  if (has(kNvidia.marker)) return std::string(kNvidia.url);
  // The second page also matches a provider whose lowered name merely starts with "amd".
  if (has(kAmd.marker) || lower.starts_with("amd")) return std::string(kAmd.url);
  // Markers are tried in a fixed order and the first hit wins, so a name containing two markers
  // gets the earlier page.
  for (const VendorPage& page : {kIntel, kRealtek, kLogitech}) {
    if (has(page.marker)) return std::string(page.url);
  }
  return std::nullopt;
}

std::optional<DriverAuditEntry> driver_row_to_entry(const JsonValue& row,
                                                    std::string_view queried_class) {
  const JsonValue* device = script_member(row, "device");
  const JsonValue* provider = script_member(row, "provider");
  const JsonValue* age = script_member(row, "ageDays");
  if (!device || device->kind() != JsonKind::string) return std::nullopt;
  if (!provider || provider->kind() != JsonKind::string) return std::nullopt;
  // The age must be read as an unsigned integer that fits in int64_t; any other kind or size drops
  // the row.
  if (!age || age->kind() != JsonKind::unsigned_integer ||
      age->as_unsigned() > static_cast<std::uint64_t>(INT64_MAX)) {
    return std::nullopt;
  }
  auto text_or_empty = [&](std::string_view key) {
    const JsonValue* value = script_member(row, key);
    return value && value->kind() == JsonKind::string ? value->as_string() : std::string();
  };
  const JsonValue* row_class = script_member(row, "class");
  DriverAuditEntry entry;
  entry.device = std::string(trim_ascii_whitespace(device->as_string()));
  entry.version = text_or_empty("version");
  entry.date = text_or_empty("date");
  entry.age_days = static_cast<std::int64_t>(age->as_unsigned());
  // Falls back to the queried class when the row's class is missing or not text.
  entry.device_class = row_class && row_class->kind() == JsonKind::string
                           ? row_class->as_string()
                           : std::string(queried_class);
  entry.provider = std::string(trim_ascii_whitespace(provider->as_string()));
  entry.tier = driver_age_tier(entry.age_days);
  entry.vendor_url = vendor_support_url(entry.provider);
  // Every class with an explicit rank in driver_class_rank counts as important.
  entry.important = driver_class_rank(entry.device_class) < 6;
  return entry;
}

void sort_driver_classes(std::vector<std::string>& classes) {
  std::stable_sort(classes.begin(), classes.end(), [](const std::string& a, const std::string& b) {
    const int rank_a = driver_class_rank(a);
    const int rank_b = driver_class_rank(b);
    if (rank_a != rank_b) return rank_a < rank_b;
    return a < b;  // char_traits compare bytes as unsigned, shorter prefix first
  });
}

Result<DriverAudit> driver_audit(host::AppHandle& app) {
  return driver_audit(app, run_driver_script);
}

Result<DriverAudit> driver_audit(host::AppHandle& app, const DriverScriptRunner& run_script) {
  Result<std::string> listed = run_script(driver_class_list_script());
  if (!listed.ok()) return Fail(std::move(listed).error());
  std::vector<std::string> classes = split_class_list(*listed);
  sort_driver_classes(classes);
  // A floor of 1 keeps the final event from reading 0 of 0 when no classes were listed.
  const std::uint64_t total = classes.empty() ? 1 : classes.size();

  DriverAudit audit;
  std::uint64_t done = 0;
  for (const std::string& device_class : classes) {
    // done counts finished classes before this one: with 3 classes the events read 0/3, 1/3, 2/3,
    // then 3/3 at the end.
    emit_progress(app, done++, total, device_class);
    // Anything else could end the quoted filter and change the query.
    if (!is_queryable_driver_class(device_class)) continue;
    Result<std::string> output = run_script(driver_class_script(device_class));
    // A failing class script is ignored, so one class cannot fail the whole audit.
    if (output.ok()) add_class_output(*output, device_class, audit);
  }
  // The closing event has an empty class and done equal to total.
  emit_progress(app, total, total, "");

  // Important entries come first, then lower class rank, then the oldest driver first; stable_sort
  // keeps script order among equal ages.
  std::stable_sort(audit.entries.begin(), audit.entries.end(),
                   [](const DriverAuditEntry& a, const DriverAuditEntry& b) {
                     if (a.important != b.important) return a.important;
                     const int rank_a = driver_class_rank(a.device_class);
                     const int rank_b = driver_class_rank(b.device_class);
                     if (rank_a != rank_b) return rank_a < rank_b;
                     return a.age_days > b.age_days;
                   });
  // Counts every listed class, including those skipped or whose script failed.
  audit.classes_scanned = classes.size();
  return audit;
}

Json serialize_driver_audit_entry(const DriverAuditEntry& entry) {
  // The keys mirror the struct's fields, except that device_class is written as "class" and a
  // missing vendor_url as JSON null.
  return Json{{"device", entry.device},
              {"version", entry.version},
              {"date", entry.date},
              {"age_days", entry.age_days},
              {"class", entry.device_class},
              {"provider", entry.provider},
              {"tier", entry.tier},
              {"vendor_url", entry.vendor_url ? Json(*entry.vendor_url) : Json()},
              {"important", entry.important}};
}

Json serialize_driver_audit(const DriverAudit& audit) {
  Json entries = Json::array();
  for (const DriverAuditEntry& entry : audit.entries) {
    entries.push_back(serialize_driver_audit_entry(entry));
  }
  return Json{{"entries", std::move(entries)},
              {"excluded_inbox", audit.excluded_inbox},
              {"total_scanned", audit.total_scanned},
              {"classes_scanned", audit.classes_scanned}};
}

}  // namespace zintrel
