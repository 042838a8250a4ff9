// One change recorded in the audit log, and its one-line JSON form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace zintrel {

struct AuditEntry {
  std::uint64_t ts = 0;   // seconds since 1970 when written
  std::string action;     // an action word such as "tweak-applied"
  std::string target;     // what it was done to
  bool elevated = false;  // whether the writing process ran elevated
  bool success = false;
  std::optional<std::string> detail;

  friend bool operator==(const AuditEntry&, const AuditEntry&) = default;
};

// Compact JSON, keys in the order ts, action, target, elevated, success, detail; `detail` is
// left out when absent.
[[nodiscard]] Result<std::string> serialize_audit_entry(const AuditEntry& entry);

// One line of the log back into an entry; nothing when the line is not a valid entry (not one
// object, a required key missing or of the wrong type, a key given twice). Other keys are
// ignored; a null `detail` reads as absent.
std::optional<AuditEntry> parse_audit_entry_line(std::string_view line);

}  // namespace zintrel
