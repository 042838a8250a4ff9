#include "audit/audit_entry.h"

#include "common/json.h"
#include "common/json_read.h"
#include "common/json_write.h"

namespace zintrel {

Result<std::string> serialize_audit_entry(const AuditEntry& entry) {
  Json json = {{"ts", entry.ts},
               {"action", entry.action},
               {"target", entry.target},
               {"elevated", entry.elevated},
               {"success", entry.success}};
  if (entry.detail) json["detail"] = *entry.detail;
  return write_json(json, JsonLayout::compact);
}

std::optional<AuditEntry> parse_audit_entry_line(std::string_view line) {
  auto value = parse_json(line);
  if (!value.ok()) return std::nullopt;
  auto record = JsonObjectReader::open(*value, "struct AuditEntry",
                                       {"ts", "action", "target", "elevated", "success", "detail"});
  if (!record.ok()) return std::nullopt;
  auto ts = record->required_u64("ts");
  auto action = record->required_string("action");
  auto target = record->required_string("target");
  auto elevated = record->required_bool("elevated");
  auto success = record->required_bool("success");
  auto detail = record->optional_string("detail");
  if (!ts.ok() || !action.ok() || !target.ok() || !elevated.ok() || !success.ok() || !detail.ok()) {
    return std::nullopt;
  }
  return AuditEntry{*ts, *action, *target, *elevated, *success, *detail};
}

}  // namespace zintrel
