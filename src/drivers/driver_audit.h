// The driver audit: the signed drivers of the PC that did not come with Windows, each with its
// age, an age tier, the vendor's driver-support page for a few well-known vendors and a mark for
// important device classes. The device classes are read one PowerShell run at a time, and the
// front end hears of each through the "driver-scan-progress" event. Nothing is stored.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_read.h"
#include "common/json_write.h"
#include "common/result.h"
#include "host/app_handle.h"

namespace zintrel {

inline constexpr char kDriverScanProgressEvent[] = "driver-scan-progress";

struct DriverAuditEntry {
  std::string device;         // trimmed
  std::string version;        // empty when the driver has none
  std::string date;           // "yyyy-MM-dd"; empty when absent
  std::int64_t age_days = 0;  // never negative
  std::string device_class;   // as printed; the queried class when the row names none
  std::string provider;       // trimmed
  std::string tier;           // "current", "aging" or "stale"
  std::optional<std::string> vendor_url;
  bool important = false;

  friend bool operator==(const DriverAuditEntry&, const DriverAuditEntry&) = default;
};

struct DriverAudit {
  std::vector<DriverAuditEntry> entries;
  std::uint64_t excluded_inbox = 0;   // drivers whose provider marks them as part of Windows
  std::uint64_t total_scanned = 0;    // every driver of the queried classes
  std::uint64_t classes_scanned = 0;  // class names listed, skipped ones included
};

// Runs one PowerShell script and gives its trimmed output, as run_driver_script does; tests put
// their own in its place.
using DriverScriptRunner = std::function<Result<std::string>(const std::string& script)>;

// PowerShell with the script through the tool runner. Exit code 0 gives the standard output,
// decoded leniently and trimmed; any other code fails with the standard error treated the same
// way (possibly empty). Fails with "could not run PowerShell: <cause>" when it cannot start.
[[nodiscard]] Result<std::string> run_driver_script(const std::string& script);

// The scripts: the list of device classes, and the drivers of one class (whose name must have
// passed is_queryable_driver_class).
std::string driver_class_list_script();
std::string driver_class_script(std::string_view device_class);

// Only ASCII letters, digits, "-" and "_" may reach the class query.
bool is_queryable_driver_class(std::string_view device_class);

// 0 "DISPLAY", 1 "NET", 2 "MEDIA", 3 "HDC" and "SCSIADAPTER", 4 "BLUETOOTH", 5 "SYSTEM", 6 any
// other text (exact, case-sensitive). A class is important when its rank is below 6.
int driver_class_rank(std::string_view device_class);

// "current" below 731 days, "aging" up to 1460, "stale" from 1461.
std::string driver_age_tier(std::int64_t age_days);

// The driver-support page of the provider's vendor (NVIDIA, AMD, Intel, Realtek, Logitech, tested
// in this order on the ASCII-lower-cased text), or nullopt.
std::optional<std::string> vendor_support_url(std::string_view provider);

// One row of a class's output as an entry; nullopt when `device` or `provider` is not a string
// or `ageDays` is not an integer of zero or more.
std::optional<DriverAuditEntry> driver_row_to_entry(const JsonValue& row,
                                                    std::string_view queried_class);

// The classes in the order they are scanned: by rank, then by byte order; stable.
void sort_driver_classes(std::vector<std::string>& classes);

// The audit: the class list (its failure is the error, and no event is sent), then every class in
// scan order with one event before each, then a final event with `done` equal to `total` and an
// empty class. A class whose run or output fails adds nothing. Entries come important first,
// then by class rank, then oldest first.
[[nodiscard]] Result<DriverAudit> driver_audit(host::AppHandle& app);
[[nodiscard]] Result<DriverAudit> driver_audit(host::AppHandle& app,
                                               const DriverScriptRunner& run_script);

// Compact JSON forms, keys in the order of the records (`class` for device_class).
Json serialize_driver_audit_entry(const DriverAuditEntry& entry);
Json serialize_driver_audit(const DriverAudit& audit);

}  // namespace zintrel
