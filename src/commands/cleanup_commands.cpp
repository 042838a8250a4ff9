#include "commands/cleanup_commands.h"

#include "cleanup/cleanup_targets.h"
#include "commands/command_reply.h"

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

}  // namespace zintrel
