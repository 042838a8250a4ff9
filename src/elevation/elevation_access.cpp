#include "elevation/elevation_access.h"

#include <memory>

namespace zintrel {

const ElevationAccess& elevation_access_of(host::AppHandle& app) {
  static const ElevationAccess kSystem;
  const std::shared_ptr<ElevationAccess> registered = app.states().get<ElevationAccess>();
  // The registered instance lives as long as the application handle.
  return registered ? *registered : kSystem;
}

}  // namespace zintrel
