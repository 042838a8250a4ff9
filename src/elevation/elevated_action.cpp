/*
 * Drives the elevated instance from start to exit: it finds the data folder, installs the crash
 * reporter, audits a restore point attempt, looks up the flag in the operation table and runs that
 * row. run_elevated_operation fixes the order within a row: the work, then the audit entry, then
 * the result file only on success. The process ends through end_with, which maps the final Status
 * to exit code 0 or 1, with the error on standard error.
 */
#include "elevation/elevated_action.h"

#include <algorithm>

#include "audit/audit_log.h"
#include "common/data_files.h"
#include "crash/crash_reporter.h"
#include "paths/data_dir.h"
#include "platform/process.h"
#include "platform/standard_streams.h"
#include "platform/system_restore.h"

namespace zintrel {
namespace {

// The status that the refused case compares against to tell a disabled System Restore apart from
// other refusals.
constexpr std::uint32_t kServiceDisabled = 1058;

// Exits at once without returning; the error text goes to standard error first because only the
// exit code reaches the launcher.
[[noreturn]] void end_with(const Status& outcome) {
  if (outcome.ok()) platform::exit_process_now(0);
  platform::write_standard_error(outcome.error() + "\n");
  platform::exit_process_now(1);
}

}  // namespace

const ElevatedOperation* find_elevated_operation(std::span<const ElevatedOperation> table,
                                                 std::string_view flag) {
  const auto row = std::find_if(table.begin(), table.end(),
                                [&](const ElevatedOperation& op) { return op.flag == flag; });
  return row == table.end() ? nullptr : &*row;
}

std::string operation_not_available(std::string_view flag) {
  return "the elevated operation " + std::string(flag) +
         " is not available in this version of Zintrel";
}

Status create_restore_point() {
  const platform::RestorePointAnswer answer = platform::request_restore_point();
  switch (answer.call) {
    case platform::RestorePointCall::created: return Ok();
    case platform::RestorePointCall::library_unavailable:
      return Fail("System Restore is not available on this Windows edition.");
    case platform::RestorePointCall::function_missing:
      return Fail("SRSetRestorePointW was not found in srclient.dll.");
    // The refused case falls out of the switch so that the status Windows gave can tell it apart.
    case platform::RestorePointCall::refused: break;
  }
  if (answer.status == kServiceDisabled) return Fail("System Restore is disabled on this system.");
  return Fail("Windows refused to create a restore point (status " + std::to_string(answer.status) +
              ").");
}

Status run_elevated_operation(const ElevatedOperation& operation, const ElevatedRunContext& context,
                              const std::string& payload) {
  ElevatedWorkOutcome work = operation.run(context, payload);
  if (operation.audit_action) {
    // With no fixed target the payload text is recorded, for example "C:" for a drive job.
    const std::string target(operation.audit_target.value_or(payload));
    append_audit_entry(std::string(*operation.audit_action), target, work.result);
  }
  if (!work.result.ok()) return work.result;
  // A result file that cannot be written fails the run although the entry says success: the
  // launching command would otherwise read nothing and think nothing happened.
  if (work.write_result_file) return work.write_result_file();
  return Ok();
}

Status for_each_listed_id(const std::string& payload,
                          const std::function<Status(const std::string&)>& each) {
  std::string failures;
  std::size_t start = 0;
  // The <= makes the loop read the piece after the final comma too: "a,b" gives a then b, and "a,"
  // ends with an empty piece that is skipped.
  while (start <= payload.size()) {
    std::size_t end = payload.find(',', start);
    if (end == std::string::npos) end = payload.size();
    const std::string id = payload.substr(start, end - start);
    // Advancing past the comma before the empty check keeps the loop moving on ",,".
    start = end + 1;
    if (id.empty()) continue;
    // A failure does not stop the loop; each later id is still tried.
    if (auto done = each(id); !done.ok()) {
      if (!failures.empty()) failures += "; ";
      failures += id + ": " + done.error();
    }
  }
  if (failures.empty()) return Ok();
  return Fail(failures);
}

void run_elevated_action(const std::string& flag, const std::string& payload,
                         std::span<const ElevatedOperation> table) {
  const std::filesystem::path data_dir = app_data_dir_from_env();
  install_crash_reporter(data_dir, "elevated");
  const ElevatedRunContext context{data_dir, data_dir / kRollbackStoreFileName};

  // The restore point never stops the run; its outcome is only audited.
  const Status restore_point = create_restore_point();
  append_audit_entry("restore-point", "system", restore_point);

  const ElevatedOperation* row = find_elevated_operation(table, flag);
  if (row == nullptr) end_with(Fail(operation_not_available(flag)));
  end_with(run_elevated_operation(*row, context, payload));
}

}  // namespace zintrel
