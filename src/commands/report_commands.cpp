#include "commands/report_commands.h"

#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "paths/data_dir.h"
#include "report/tuning_report.h"

namespace zintrel {
namespace {

Result<std::optional<ComparisonRequest>> read_comparison_arg(const host::CommandCall& call) {
  return read_optional_record_arg<ComparisonRequest>(call, "comparison", read_comparison_request);
}

}  // namespace

void run_preview_kavrin_report_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::optional<ComparisonRequest>> request = read_comparison_arg(call);
  if (!request.ok()) return answer_error(call.reply, request.error());
  Result<std::filesystem::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return answer_error(call.reply, data_dir.error());
  Result<std::string> text = build_tuning_report(app, *data_dir, *request);
  if (!text.ok()) return answer_error(call.reply, text.error());
  answer_json(call.reply, Json(*text));
}

void run_save_kavrin_report_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::optional<ComparisonRequest>> request = read_comparison_arg(call);
  if (!request.ok()) return answer_error(call.reply, request.error());
  Result<bool> saved = save_tuning_report(app, *request);
  if (!saved.ok()) return answer_error(call.reply, saved.error());
  answer_json(call.reply, Json(*saved));
}

}  // namespace zintrel
