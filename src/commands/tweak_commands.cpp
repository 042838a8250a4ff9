#include "commands/tweak_commands.h"

#include "catalog/tweak_catalog.h"
#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "recommend/tweak_advice.h"
#include "systemprofile/system_profile.h"
#include "tweak_list/tweak_list.h"

namespace zintrel {
namespace {

using SingleBody = Status (*)(const host::AppHandle&, std::string_view, const ElevationAccess&);
using BatchBody = Result<std::vector<std::string>> (*)(const host::AppHandle&,
                                                       const std::vector<std::string>&,
                                                       const ElevationAccess&);

void run_single(host::AppHandle& app, host::CommandCall& call, SingleBody body) {
  Result<std::string> id = read_string_arg(call, "id");
  if (!id.ok()) return answer_error(call.reply, id.error());
  answer_status(call.reply, body(app, *id, elevation_access_of(app)));
}

void run_batch(host::AppHandle& app, host::CommandCall& call, BatchBody body) {
  Result<std::vector<std::string>> ids = read_string_list_arg(call, "ids");
  if (!ids.ok()) return answer_error(call.reply, ids.error());
  answer_strings(call.reply, body(app, *ids, elevation_access_of(app)));
}

}  // namespace

void run_list_tweaks_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::vector<TweakDescriptor>> tweaks = list_tweaks(app);
  if (!tweaks.ok()) return answer_error(call.reply, tweaks.error());
  Json list = Json::array();
  for (const TweakDescriptor& tweak : *tweaks) list.push_back(serialize_tweak_descriptor(tweak));
  answer_json(call.reply, list);
}

void run_apply_tweak_command(host::AppHandle& app, host::CommandCall& call) {
  run_single(app, call, apply_tweak);
}

void run_rollback_tweak_command(host::AppHandle& app, host::CommandCall& call) {
  run_single(app, call, rollback_tweak);
}

void run_apply_tweaks_command(host::AppHandle& app, host::CommandCall& call) {
  run_batch(app, call, apply_tweaks);
}

void run_rollback_tweaks_command(host::AppHandle& app, host::CommandCall& call) {
  run_batch(app, call, rollback_tweaks);
}

void run_scan_relevant_ids_command(host::AppHandle&, host::CommandCall& call) {
  answer_strings(call.reply, scan_relevant_ids());
}

void run_advise_tweaks_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::vector<std::string>> ids = read_string_list_arg(call, "ids");
  if (!ids.ok()) return answer_error(call.reply, ids.error());
  Result<std::shared_ptr<SystemProfileState>> state =
      read_state<SystemProfileState>(app, call, "state");
  if (!state.ok()) return answer_error(call.reply, state.error());
  Result<SystemProfile> profile = system_profile_get_or_detect(**state);
  if (!profile.ok()) return answer_error(call.reply, profile.error());
  Json rows = Json::array();
  for (const std::string& id : *ids)
    rows.push_back(serialize_tweak_advice(recommend_tweak(id, *profile)));
  answer_json(call.reply, rows);
}

}  // namespace zintrel
