/*
 * Commands for cleanup targets and browser caches: each reads its arguments, calls the cleanup
 * code and serializes the result record into the reply. The target list is built from the fixed
 * catalogue. The run commands pass the app's elevation access, so that the update cache can run in
 * an elevated instance. The commands that take only `id` go through run_with_text, with that key
 * and a serializer.
 */
#include "commands/cleanup_commands.h"

#include "browsers/browser_cleanup.h"
#include "cleanup/cleanup_runs.h"
#include "cleanup/cleanup_targets.h"
#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "elevation/elevation_access.h"

namespace zintrel {

Result<std::string> cleanup_targets_reply() {
  Json list = Json::array();
  for (const CleanupTarget& target : cleanup_targets()) {
    list.push_back(serialize_cleanup_target(target));
  }
  return write_json(list, JsonLayout::compact);
}

void run_list_cleanup_targets_command(host::AppHandle&, host::CommandCall& call) {
  answer_json_text(call.reply, cleanup_targets_reply());
}

void run_preview_cleanup_command(host::AppHandle&, host::CommandCall& call) {
  run_with_text<CleanupPreview>(call, "id", serialize_cleanup_preview,
                                [](const std::string& id) { return preview_cleanup(id); });
}

void run_cleanup_command(host::AppHandle& app, host::CommandCall& call) {
  run_with_text<CleanupResult>(call, "id", serialize_cleanup_result, [&app](const std::string& id) {
    // The elevation access is read from the app on each call and handed to run_cleanup with the
    // id.
    return run_cleanup(app, id, elevation_access_of(app));
  });
}

void run_cleanup_selected_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::string> id = read_string_arg(call, "id");
  // Both `id` and `names` are read before anything runs; a bad names list answers the invalid-args
  // text, and nothing moves.
  if (!id.ok()) return answer_error(call.reply, id.error());
  Result<std::vector<std::string>> names = read_string_list_arg(call, "names");
  if (!names.ok()) return answer_error(call.reply, names.error());
  answer_record<CleanupResult>(call.reply,
                               run_cleanup_selected(app, *id, *names, elevation_access_of(app)),
                               serialize_cleanup_result);
}

void run_list_browser_cleanup_command(host::AppHandle&, host::CommandCall& call) {
  Json list = Json::array();
  for (const BrowserCacheEntry& entry : list_browser_cleanup()) {
    list.push_back(serialize_browser_cache_entry(entry));
  }
  // The list is answered as a JSON value directly, whereas the target list goes through its
  // compact text.
  answer_json(call.reply, list);
}

void run_browser_cleanup_command(host::AppHandle&, host::CommandCall& call) {
  run_with_text<BrowserCleanupResult>(
      call, "id", serialize_browser_cleanup_result,
      [](const std::string& id) { return run_browser_cleanup(id); });
}

}  // namespace zintrel
