/*
 * Builds the failure reply's JSON: the error text wrapped as a JSON string value.
 */
#include "host/reply_handle.h"

#include "common/json.h"

namespace zintrel::host {

std::string ReplyHandle::error_json(std::string_view error_text) {
  return write_json_lossy(Json(std::string(error_text)));
}

}  // namespace zintrel::host
