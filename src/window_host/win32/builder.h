// The builder of the Windows window host.
#pragma once

#include <memory>

#include "host/app_builder.h"

namespace zintrel::window_host::win32 {

// Finds the WebView2 loader beside the program and the installed runtime when it runs.
std::unique_ptr<host::AppBuilder> create_win32_app_builder();

}  // namespace zintrel::window_host::win32
