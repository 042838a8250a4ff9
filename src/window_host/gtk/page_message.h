// Where the GTK host serves the application's own pages. The messages those pages exchange with
// the host are the bridge's (window_host/bridge/page_message.h), read against this origin.
#pragma once

#include <string_view>

namespace zintrel::window_host::gtk {

// The scheme and origin the embedded front end is served under.
inline constexpr std::string_view kAppScheme = "zintrel";
inline constexpr std::string_view kAppOrigin = "zintrel://localhost";

}  // namespace zintrel::window_host::gtk
