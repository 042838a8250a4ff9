// The elevated instance: the same executable started with administrator rights for exactly one
// operation, named by one of these flags and followed by one payload argument. It creates a
// System Restore point and audits that attempt, runs the operation, and ends with exit code 0 on
// success or 1 on failure (the error text on standard error). Only the exit code reaches the
// launching process; what the operation has to report it leaves in the audit log or a file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"

namespace zintrel {

// Where an operation works: the data folder from APPDATA and the rollback store in it.
struct ElevatedRunContext {
  std::filesystem::path data_dir;
  std::filesystem::path store_path;
};

// What an operation's work gives: its outcome and, for operations that leave a result file,
// the step that writes it (run only when the work succeeded, after the audit entry).
struct ElevatedWorkOutcome {
  Status result;
  std::function<Status()> write_result_file;
};

// One row of the operation table. The feature that launches the instance with a flag makes its
// row, so that the flag is written once.
struct ElevatedOperation {
  std::string_view flag;
  // The entry the instance itself appends after the work; nullopt where the work records its
  // own entries or none is written.
  std::optional<std::string_view> audit_action;
  // The entry's target; nullopt for the payload text.
  std::optional<std::string_view> audit_target;
  // Parses the payload where the row has a payload form, then does the work.
  std::function<ElevatedWorkOutcome(const ElevatedRunContext&, const std::string& payload)> run;
};

// The row of `table` whose flag is `flag`, compared byte for byte (no trimming, no prefix match,
// case-sensitive); nullptr when there is none.
const ElevatedOperation* find_elevated_operation(std::span<const ElevatedOperation> table,
                                                 std::string_view flag);

// The text of a row whose work is not part of this version.
std::string operation_not_available(std::string_view flag);

// Asks Windows for a restore point. Errors: "System Restore is not available on this Windows
// edition.", "SRSetRestorePointW was not found in srclient.dll.", "System Restore is disabled on
// this system." and "Windows refused to create a restore point (status <n>)."
[[nodiscard]] Status create_restore_point();

// Runs one operation as the instance does after the restore point: the work, the row's audit
// entry (success, or failure with the error as detail), then on success the result file.
// Gives the first error met.
[[nodiscard]] Status run_elevated_operation(const ElevatedOperation& operation,
                                            const ElevatedRunContext& context,
                                            const std::string& payload);

// The list rule of the two batch rows: the payload split at every ","; empty pieces skipped,
// pieces not trimmed; `each` called for every id in order. Fails with "<id>: <error>" of every
// failure joined by "; ".
[[nodiscard]] Status for_each_listed_id(const std::string& payload,
                                        const std::function<Status(const std::string&)>& each);

// The whole elevated instance. Never returns.
[[noreturn]] void run_elevated_action(const std::string& flag, const std::string& payload,
                                      std::span<const ElevatedOperation> table);

}  // namespace zintrel
