// The build without a window host runs the application headless.
#include "host/headless/headless_host.h"

namespace zintrel::host {

std::unique_ptr<AppBuilder> create_app_builder() { return create_headless_app_builder(); }

}  // namespace zintrel::host
