// Serves the embedded front end to the web views under the application's own scheme.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "host/front_end_server.h"

namespace zintrel::window_host::gtk {

// Runs a request's work away from the event loop (the async runtime's workers); inline when
// none is given.
using RequestWorker = std::function<void(std::function<void()>)>;

// Registers the scheme on `context` and marks it secure and CORS-enabled, so module scripts and
// local storage work on it. The assets and the site must outlive the context.
void register_front_end_scheme(WebKitWebContext* context, const host::AssetProvider& assets,
                               const host::FrontEndSite& site, RequestWorker worker);

}  // namespace zintrel::window_host::gtk
