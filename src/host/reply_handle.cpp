#include "host/reply_handle.h"

#include <nlohmann/json.hpp>

namespace zintrel::host {

std::string ReplyHandle::error_json(std::string_view error_text) {
  return nlohmann::json(std::string(error_text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zintrel::host
