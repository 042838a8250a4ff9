/*
 * Wires the tweak-profile commands to the saved-profile store, the import and export text format
 * and the comparison. Handlers read their wire arguments first, in a fixed order, then resolve the
 * data folder when the store needs it. Each failure answers its error text and stops the handler.
 * Imports from text and from a file share answer_imported, so both answer the same JSON shape.
 */
#include "commands/profile_commands.h"

#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "common/utf.h"
#include "paths/data_dir.h"
#include "profiles/profile_comparison.h"
#include "profiles/profile_transfer.h"
#include "profiles/saved_profiles.h"
#include "tweak_list/tweak_list.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

// Each command that takes a profile reads it under the key profile through read_tweak_profile, so
// save, export and write-file accept the same shape.
Result<TweakProfile> read_profile_arg(const host::CommandCall& call) {
  return read_record_arg<TweakProfile>(call, "profile", read_tweak_profile);
}

void answer_imported(host::ReplyHandle& reply, const Result<ImportedProfile>& imported) {
  if (!imported.ok()) return answer_error(reply, imported.error());
  answer_json(reply, imported_profile_to_json(*imported));
}

}  // namespace

void run_save_profile_command(host::AppHandle& app, host::CommandCall& call) {
  Result<TweakProfile> profile = read_profile_arg(call);
  if (!profile.ok()) return answer_error(call.reply, profile.error());
  Result<fs::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return answer_error(call.reply, data_dir.error());
  answer_status(call.reply, save_profile(*data_dir, *profile));
}

void run_list_profiles_command(host::AppHandle& app, host::CommandCall& call) {
  Result<fs::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return answer_error(call.reply, data_dir.error());
  Json list = Json::array();
  // list_profiles returns a plain vector with no error case, so an empty store answers [].
  for (const TweakProfile& profile : list_profiles(*data_dir)) {
    list.push_back(tweak_profile_to_json(profile));
  }
  answer_json(call.reply, list);
}

void run_delete_profile_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::string> name = read_string_arg(call, "name");
  if (!name.ok()) return answer_error(call.reply, name.error());
  Result<fs::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return answer_error(call.reply, data_dir.error());
  answer_status(call.reply, delete_profile(*data_dir, *name));
}

void run_capture_profile_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::string> name = read_string_arg(call, "name");
  if (!name.ok()) return answer_error(call.reply, name.error());
  Result<fs::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return answer_error(call.reply, data_dir.error());
  // capture_profile returns a profile directly, so once the name and the folder have been read
  // this command has no error of its own.
  answer_json(call.reply, tweak_profile_to_json(capture_profile(*data_dir, *name)));
}

// Export works only on the profile in the call; nothing is read from the data folder.
void run_export_profile_command(host::AppHandle&, host::CommandCall& call) {
  Result<TweakProfile> profile = read_profile_arg(call);
  if (!profile.ok()) return answer_error(call.reply, profile.error());
  Result<std::string> text = export_profile(*profile);
  if (!text.ok()) return answer_error(call.reply, text.error());
  answer_json(call.reply, Json(*text));
}

void run_import_profile_command(host::AppHandle&, host::CommandCall& call) {
  Result<std::string> contents = read_string_arg(call, "contents");
  if (!contents.ok()) return answer_error(call.reply, contents.error());
  answer_imported(call.reply, import_profile(*contents));
}

void run_read_profile_file_command(host::AppHandle&, host::CommandCall& call) {
  Result<std::string> path = read_string_arg(call, "path");
  if (!path.ok()) return answer_error(call.reply, path.error());
  // The wire path is UTF-8 text, and path_from_utf8 builds the filesystem path from it before the
  // file is read.
  answer_imported(call.reply, read_profile_file(path_from_utf8(*path)));
}

void run_write_profile_file_command(host::AppHandle&, host::CommandCall& call) {
  Result<std::string> path = read_string_arg(call, "path");
  if (!path.ok()) return answer_error(call.reply, path.error());
  // The path is read before the profile, so a call missing both reports the path's error.
  Result<TweakProfile> profile = read_profile_arg(call);
  if (!profile.ok()) return answer_error(call.reply, profile.error());
  answer_status(call.reply, write_profile_file(path_from_utf8(*path), *profile));
}

void run_compare_kavrin_profiles_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::string> left = read_string_arg(call, "leftName");
  if (!left.ok()) return answer_error(call.reply, left.error());
  Result<std::string> right = read_string_arg(call, "rightName");
  if (!right.ok()) return answer_error(call.reply, right.error());
  Result<fs::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return answer_error(call.reply, data_dir.error());
  // The tweak catalogue is fetched only after both names and the folder are valid. It is passed to
  // the comparison with the two names as a left-then-right pair.
  Result<std::vector<TweakDescriptor>> catalogue = list_tweaks(app);
  if (!catalogue.ok()) return answer_error(call.reply, catalogue.error());
  Result<ProfileComparison> comparison =
      compare_saved_profiles(*data_dir, {std::move(*left), std::move(*right)}, *catalogue);
  if (!comparison.ok()) return answer_error(call.reply, comparison.error());
  answer_json(call.reply, profile_comparison_to_json(*comparison));
}

}  // namespace zintrel
