// The pages' side of the WebKit message channel: where the application's own pages come from,
// what one call message holds, and the reply text the page's transport reads.
#pragma once

#include <string>
#include <string_view>

#include "common/json_read.h"
#include "common/result.h"
#include "config/command_access.h"
#include "host/reply_handle.h"

namespace zintrel::window_host::gtk {

// The scheme and origin the embedded front end is served under.
inline constexpr std::string_view kAppScheme = "zintrel";
inline constexpr std::string_view kAppOrigin = "zintrel://localhost";

// Local only for a page URI under exactly the application's origin.
config::CallerOrigin caller_origin_of(std::string_view page_uri);

// The full URI of a configured window's page ("index.html" -> "zintrel://localhost/index.html").
std::string app_page_uri(std::string_view configured_url);

struct PageMessage {
  std::string command;
  JsonValue args;  // an object; an empty one when the page sent none
};

// Reads {"command": <text>, "args": <object>} as the page's transport posts it.
[[nodiscard]] Result<PageMessage> parse_page_message(std::string_view json);

// {"ok": <success>, "value": <the reply's JSON>}, which the transport resolves or rejects with.
std::string reply_envelope(const host::Reply& reply);

}  // namespace zintrel::window_host::gtk
