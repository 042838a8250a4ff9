/*
 * Answers the file commands: scans for duplicate and large files under a root, and plain deletion
 * and shredding of given paths. Arguments are read in order, and the first that fails is the
 * answer. Scan rows go through answer_rows, which turns a list result into a JSON array.
 */
#include "commands/file_commands.h"

#include <string>
#include <vector>

#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "files/file_removal.h"
#include "files/file_scans.h"

namespace zintrel {
namespace {

// Answers the rows as a JSON array of `serialize`'s records, else the error text.
template <class T>
void answer_rows(host::ReplyHandle& reply, const Result<std::vector<T>>& rows,
                 Json (*serialize)(const T&)) {
  // A successful scan with no rows answers the empty array, so the page can tell "nothing found"
  // apart from an error text.
  if (!rows.ok()) return answer_error(reply, rows.error());
  Json list = Json::array();
  for (const T& row : *rows) list.push_back(serialize(row));
  answer_json(reply, list);
}

}  // namespace

void run_scan_duplicates_command(host::AppHandle&, host::CommandCall& call) {
  Result<std::string> root = read_string_arg(call, "root");
  if (!root.ok()) return answer_error(call.reply, root.error());
  answer_rows<files::DuplicateGroup>(call.reply, files::scan_duplicates(*root),
                                     files::serialize_duplicate_group);
}

void run_scan_large_files_command(host::AppHandle&, host::CommandCall& call) {
  Result<std::string> root = read_string_arg(call, "root");
  if (!root.ok()) return answer_error(call.reply, root.error());
  // This is read only after "root" succeeds, so a call missing both answers the "root" error.
  Result<std::uint64_t> min_bytes = read_u64_arg(call, "minBytes");
  if (!min_bytes.ok()) return answer_error(call.reply, min_bytes.error());
  answer_rows<files::LargeFile>(call.reply, files::scan_large_files(*root, *min_bytes),
                                files::serialize_large_file);
}

void run_delete_files_command(host::AppHandle&, host::CommandCall& call) {
  Result<std::vector<std::string>> paths = read_string_list_arg(call, "paths");
  if (!paths.ok()) return answer_error(call.reply, paths.error());
  // delete_paths gives its result directly, so the only error answer here is the argument's.
  answer_json(call.reply, serialize_cleanup_result(files::delete_paths(*paths)));
}

void run_shred_files_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::vector<std::string>> paths = read_string_list_arg(call, "paths");
  if (!paths.ok()) return answer_error(call.reply, paths.error());
  // The app is used only to get the shred disk access that shred_paths receives.
  answer_record<files::ShredResult>(call.reply,
                                    files::shred_paths(*paths, files::shred_disk_of(app)),
                                    files::serialize_shred_result);
}

}  // namespace zintrel
