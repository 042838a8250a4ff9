// One call of the front end as the host hands it to the command handler.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "common/json_read.h"
#include "host/reply_handle.h"

namespace zintrel::host {

// The arguments of a call: the JSON value the page sent, or a raw byte body.
using CommandArgs = std::variant<JsonValue, std::vector<std::uint8_t>>;

// One call of the front end as the host hands it to the command handler: the command name, its
// arguments, the calling window ("main" or "hud") and the handle that answers it.
struct CommandCall {
  std::string name;
  CommandArgs args;
  std::string window;
  ReplyHandle reply;
};

}  // namespace zintrel::host
