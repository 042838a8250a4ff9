/*
 * Answers the audit-log and crash-report commands. The list commands fetch the entries, serialize
 * each one to its log line and join the lines into one JSON array text. The first entry that fails
 * to serialize fails the whole answer. The clear commands pass the clear's status straight
 * through.
 */
#include "commands/log_commands.h"

#include <string>
#include <vector>

#include "audit/audit_log.h"
#include "commands/command_reply.h"
#include "crash/crash_log.h"

namespace zintrel {
namespace {

// The entries as a JSON array of their log lines, built in one buffer.
template <class Entry, class Serialize>
Result<std::string> join_lines(const std::vector<Entry>& entries, Serialize serialize) {
  std::string json = "[";
  for (const Entry& entry : entries) {
    Result<std::string> line = serialize(entry);
    if (!line.ok()) return Fail(std::move(line).error());
    // A comma is added only once something follows the opening bracket: the first line goes
    // straight after "[", two lines give "[a,b]" and no entries give "[]".
    if (json.size() > 1) json += ',';
    json += *line;
  }
  json += ']';
  return json;
}

}  // namespace

void run_list_audit_log_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::vector<AuditEntry>> entries = list_audit_log(app);
  if (!entries.ok()) return answer_error(call.reply, entries.error());
  // join_lines's Result goes to answer_json_text whole, so a serialization failure becomes the
  // error answer.
  answer_json_text(call.reply, join_lines(*entries, serialize_audit_entry));
}

void run_clear_audit_log_command(host::AppHandle& app, host::CommandCall& call) {
  answer_status(call.reply, clear_audit_log(app));
}

void run_list_crash_reports_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::vector<CrashReport>> reports = list_crash_reports(app);
  if (!reports.ok()) return answer_error(call.reply, reports.error());
  answer_json_text(call.reply, join_lines(*reports, serialize_crash_report));
}

void run_clear_crash_reports_command(host::AppHandle& app, host::CommandCall& call) {
  answer_status(call.reply, clear_crash_reports(app));
}

}  // namespace zintrel
