/*
 * Carries out the cookie and application-cache commands, each reading its arguments first and
 * answering the first bad one as an error. The cookie commands then resolve the data folder
 * through with_data_dir and work on the keep-list and backups stored there. Cleaning and restoring
 * cookies add an audit entry before answering, and the cache scan sends progress events while it
 * runs.
 */
#include "commands/cookie_commands.h"

#include <string>
#include <vector>

#include "app_caches/app_cache_runs.h"
#include "audit/audit_log.h"
#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "cookies/cookie_clean.h"
#include "cookies/cookie_scan.h"
#include "cookies/cookie_whitelist.h"
#include "paths/data_dir.h"

namespace zintrel {
namespace {

// Joins the ids with commas and no spaces for the audit target: {"a", "b"} gives "a,b", one id
// gives itself and an empty list gives the empty text.
std::string joined(const std::vector<std::string>& ids) {
  std::string text;
  for (std::size_t i = 0; i < ids.size(); ++i) text += (i == 0 ? "" : ",") + ids[i];
  return text;
}

// Runs `body` with the data folder, or answers why it cannot be resolved.
template <class Body>
void with_data_dir(host::AppHandle& app, host::CommandCall& call, Body body) {
  // The folder is resolved on every call, and on failure the body never runs, so the error text is
  // the only answer. The bodies may capture by reference because they run before this returns.
  Result<std::filesystem::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return answer_error(call.reply, data_dir.error());
  body(*data_dir);
}

}  // namespace

void run_scan_cookies_command(host::AppHandle& app, host::CommandCall& call) {
  with_data_dir(app, call, [&](const std::filesystem::path& data_dir) {
    Json list = Json::array();
    // The keep-list is loaded fresh from the data folder on each scan, so a list just stored or
    // reset applies at once.
    for (const CookieBrowserScan& scan : scan_cookies(load_cookie_whitelist(data_dir))) {
      list.push_back(serialize_cookie_browser_scan(scan));
    }
    answer_json(call.reply, list);
  });
}

void run_clean_cookies_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::vector<std::string>> ids = read_string_list_arg(call, "browsers");
  if (!ids.ok()) return answer_error(call.reply, ids.error());
  with_data_dir(app, call, [&](const std::filesystem::path& data_dir) {
    const CookieCleanResult result = clean_cookie_databases(
        data_dir, *ids, load_cookie_whitelist(data_dir), system_cookie_clean_hooks());
    // Logged before answering. The entry counts as a success only when result.cleaned is
    // non-empty, so a request that cleaned no browser is logged as failed, still with its counts.
    append_audit_entry(
        "cookie-clean", joined(*ids), !result.cleaned.empty(),
        std::to_string(result.removed) + " removed, " + std::to_string(result.kept) + " kept");
    answer_json(call.reply, serialize_cookie_clean_result(result));
  });
}

void run_restore_cookies_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::string> id = read_string_arg(call, "browser");
  if (!id.ok()) return answer_error(call.reply, id.error());
  with_data_dir(app, call, [&](const std::filesystem::path& data_dir) {
    const Status restored = restore_cookie_db(data_dir, *id);
    append_audit_entry("cookie-restore", *id, restored);
    answer_status(call.reply, restored);
  });
}

void run_cookie_whitelist_command(host::AppHandle& app, host::CommandCall& call) {
  with_data_dir(app, call, [&](const std::filesystem::path& data_dir) {
    answer_strings(call.reply, load_cookie_whitelist(data_dir));
  });
}

void run_set_cookie_whitelist_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::vector<std::string>> entries = read_string_list_arg(call, "entries");
  if (!entries.ok()) return answer_error(call.reply, entries.error());
  with_data_dir(app, call, [&](const std::filesystem::path& data_dir) {
    answer_status(call.reply, store_cookie_whitelist(data_dir, *entries));
  });
}

void run_reset_cookie_whitelist_command(host::AppHandle& app, host::CommandCall& call) {
  with_data_dir(app, call, [&](const std::filesystem::path& data_dir) {
    answer_status(call.reply, reset_cookie_whitelist(data_dir));
  });
}

void run_scan_app_caches_command(host::AppHandle& app, host::CommandCall& call) {
  Json list = Json::array();
  // Each progress row is written as compact JSON and emitted at once, while scan_app_caches is
  // still running. A row that cannot be written is dropped without stopping the scan or changing
  // the answer.
  const auto announce = [&app](const AppCacheProgress& progress) {
    Result<std::string> payload =
        write_json(serialize_app_cache_progress(progress), JsonLayout::compact);
    if (payload.ok()) app.emit(kAppCacheProgressEvent, std::move(*payload));
  };
  for (const AppCacheItem& item : scan_app_caches(announce)) {
    list.push_back(serialize_app_cache_item(item));
  }
  answer_json(call.reply, list);
}

void run_clean_app_caches_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::vector<std::string>> ids = read_string_list_arg(call, "ids");
  if (!ids.ok()) return answer_error(call.reply, ids.error());
  // This needs no data folder and has no Result to check; the clean result is answered as it
  // comes, with removal done through the app's handle.
  answer_json(call.reply,
              serialize_app_cache_clean_result(clean_app_caches(*ids, app_cache_removal_of(app))));
}

}  // namespace zintrel
