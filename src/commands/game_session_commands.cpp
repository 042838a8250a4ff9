/*
 * Adapts the game-session operations to the command layer. Each handler reads its wire argument,
 * if it has one, then resolves the per-user data folder, and only then calls the game_sessions
 * function with that folder. The first error text it meets becomes the answer. Records go out
 * through answer_record with a serializer, and plain outcomes through answer_status.
 */
#include "commands/game_session_commands.h"

#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "game_sessions/game_list.h"
#include "paths/data_dir.h"

namespace zintrel {
namespace {

namespace gs = game_sessions;

// Serializes each entry in the order list_game_sessions returned them; no entries gives [].
Json serialize_games(const std::vector<gs::GameEntry>& games) {
  Json list = Json::array();
  for (const gs::GameEntry& entry : games) list.push_back(gs::serialize_game_entry(entry));
  return list;
}

// Wraps the flag as a JSON boolean, so the enabled query can go through answer_record like the
// other record answers.
Json serialize_flag(const bool& flag) { return Json(flag); }

}  // namespace

void run_add_game_session_command(host::AppHandle& app, host::CommandCall& call) {
  // The argument is read before the data folder, so a malformed call is refused without resolving
  // the folder.
  Result<std::string> path = read_string_arg(call, "path");
  if (!path.ok()) return answer_error(call.reply, path.error());
  auto data_dir = app_data_dir(app);
  if (!data_dir.ok()) return answer_error(call.reply, data_dir.error());
  answer_record(call.reply, gs::add_game_session(*data_dir, *path), gs::serialize_game_entry);
}

void run_remove_game_session_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::string> path = read_string_arg(call, "path");
  if (!path.ok()) return answer_error(call.reply, path.error());
  auto data_dir = app_data_dir(app);
  if (!data_dir.ok()) return answer_error(call.reply, data_dir.error());
  answer_status(call.reply, gs::remove_game_session(*data_dir, *path));
}

void run_list_game_sessions_command(host::AppHandle& app, host::CommandCall& call) {
  auto data_dir = app_data_dir(app);
  if (!data_dir.ok()) return answer_error(call.reply, data_dir.error());
  answer_record(call.reply, gs::list_game_sessions(*data_dir), serialize_games);
}

void run_game_sessions_enabled_command(host::AppHandle& app, host::CommandCall& call) {
  auto data_dir = app_data_dir(app);
  if (!data_dir.ok()) return answer_error(call.reply, data_dir.error());
  answer_record(call.reply, gs::game_sessions_enabled(*data_dir), serialize_flag);
}

void run_set_game_sessions_enabled_command(host::AppHandle& app, host::CommandCall& call) {
  Result<bool> enabled = read_bool_arg(call, "enabled");
  if (!enabled.ok()) return answer_error(call.reply, enabled.error());
  auto data_dir = app_data_dir(app);
  if (!data_dir.ok()) return answer_error(call.reply, data_dir.error());
  answer_status(call.reply, gs::set_game_sessions_enabled(*data_dir, *enabled));
}

}  // namespace zintrel
