#include "audit/audit_log.h"

#include <algorithm>

#include "common/time.h"
#include "logfile/capped_log.h"
#include "paths/data_dir.h"
#include "platform/process.h"

namespace zintrel {
namespace {

constexpr LogCap kAuditCap{1200, 1000};
constexpr std::size_t kListLimit = 100;

}  // namespace

void append_audit_entry_to(const std::filesystem::path& folder, const AuditEntry& entry) {
  auto line = serialize_audit_entry(entry);
  if (!line.ok()) return;
  (void)append_capped_line(folder / kAuditLogFileName, *line, kAuditCap);
}

void append_audit_entry(const std::string& action, const std::string& target, bool success,
                        std::optional<std::string> detail) {
  const AuditEntry entry{
      unix_seconds_now(), action, target, platform::is_process_elevated(), success,
      std::move(detail)};
  append_audit_entry_to(app_data_dir_from_env(), entry);
}

void append_audit_entry(const std::string& action, const std::string& target,
                        const Status& outcome) {
  append_audit_entry(action, target, outcome.ok(),
                     outcome.ok() ? std::nullopt : std::optional<std::string>(outcome.error()));
}

std::vector<AuditEntry> read_audit_log(const std::filesystem::path& folder, std::size_t limit) {
  std::vector<AuditEntry> entries;
  for (const auto& line : read_log_lines(folder / kAuditLogFileName)) {
    if (auto entry = parse_audit_entry_line(line)) entries.push_back(std::move(*entry));
  }
  if (entries.size() > limit) {
    entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(limit));
  }
  std::reverse(entries.begin(), entries.end());
  return entries;
}

Status delete_audit_log(const std::filesystem::path& folder) {
  return to_text_result(delete_log(folder / kAuditLogFileName));
}

Result<std::vector<AuditEntry>> list_audit_log(const host::AppHandle& app) {
  auto folder = app_data_dir(app);
  if (!folder.ok()) return Fail(folder.error());
  return read_audit_log(*folder, kListLimit);
}

Status clear_audit_log(const host::AppHandle& app) {
  auto folder = app_data_dir(app);
  if (!folder.ok()) return Fail(folder.error());
  return delete_audit_log(*folder);
}

}  // namespace zintrel
