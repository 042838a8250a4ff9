// How a module reaches administrator rights: the elevation test of this process and the launch of
// one elevated instance. Tests put their own in front of the system's.
#pragma once

#include <functional>

#include "common/result.h"
#include "elevation/launch_elevated.h"
#include "host/app_handle.h"
#include "platform/process.h"

namespace zintrel {

struct ElevationAccess {
  std::function<bool()> is_elevated = platform::is_process_elevated;
  std::function<Status(const ElevatedAction&)> launch = launch_elevated_action;
};

// How the commands reach administrator rights: an ElevationAccess registered with the host, else
// the system's (tests register their own launcher).
const ElevationAccess& elevation_access_of(host::AppHandle& app);

}  // namespace zintrel
