// The audit log: the program's change ledger, `audit-log.jsonl` in the per-user data folder.
// Every process that changes the system (window application, elevated instance, drift check)
// appends one entry per change; once the log holds more than 1200 lines it is cut back to its
// newest 1000.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audit/audit_entry.h"
#include "common/result.h"
#include "host/app_handle.h"

namespace zintrel {

inline constexpr char kAuditLogFileName[] = "audit-log.jsonl";

// Appends one entry to the log of the folder from APPDATA, stamping the time and the
// process's elevation. Never fails from the caller's view: an entry that cannot be written is
// lost and the caller goes on.
void append_audit_entry(const std::string& action, const std::string& target, bool success,
                        std::optional<std::string> detail = std::nullopt);

// The same for the outcome of a change: success, or failure with the error as the detail.
void append_audit_entry(const std::string& action, const std::string& target,
                        const Status& outcome);

// The same, into the log of `folder`, with `elevated` given.
void append_audit_entry_to(const std::filesystem::path& folder, const AuditEntry& entry);

// The valid entries of the log, newest first, at most `limit`; a missing or unreadable log
// gives none. Invalid lines are skipped and left in the file.
std::vector<AuditEntry> read_audit_log(const std::filesystem::path& folder, std::size_t limit);

// Deletes the log; a missing log is success.
[[nodiscard]] Status delete_audit_log(const std::filesystem::path& folder);

// The two ledger commands: the newest 100 entries, and clearing the log, in the folder of the
// host's resolver.
[[nodiscard]] Result<std::vector<AuditEntry>> list_audit_log(const host::AppHandle& app);
[[nodiscard]] Status clear_audit_log(const host::AppHandle& app);

}  // namespace zintrel
