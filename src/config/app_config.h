// The built-in application configuration and the embedded front end.
#pragma once

#include <vector>

#include "host/app_context.h"

namespace zintrel {

// The files of the embedded front end.
std::vector<host::EmbeddedAsset> embedded_assets();

// The built-in application context for the host: configuration, package information, icons and
// the embedded files handed in.
host::AppContext build_app_context(std::vector<host::EmbeddedAsset> assets);

}  // namespace zintrel
