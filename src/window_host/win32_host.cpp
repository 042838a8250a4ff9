// The Windows build's window host: native windows holding WebView2 web views.
#include "host/app_builder.h"
#include "window_host/win32/builder.h"

namespace zintrel::host {

std::unique_ptr<AppBuilder> create_app_builder() {
  return window_host::win32::create_win32_app_builder();
}

}  // namespace zintrel::host
