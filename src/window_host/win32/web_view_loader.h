// The WebView2 loader: the SDK's small library beside the program, which finds the installed
// WebView2 Runtime and starts its browser process. Its static form is for another compiler, so
// it is loaded while the program runs, and only when the windows open.
#pragma once

#include <windows.h>

#include <WebView2.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/result.h"

namespace zintrel::window_host::win32 {

inline constexpr wchar_t kLoaderFileName[] = L"WebView2Loader.dll";

// The loader's two entry points the host calls. Tests hand in their own, which create a test
// double of the environment.
struct WebViewEntryPoints {
  // CreateCoreWebView2EnvironmentWithOptions: (browser folder, user-data folder, options,
  // completion handler); the handler receives the environment later, on the calling thread.
  std::function<HRESULT(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                        ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*)>
      create_environment;
  // GetAvailableCoreWebView2BrowserVersionString: (browser folder, version out).
  std::function<HRESULT(PCWSTR, LPWSTR*)> browser_version;
};

// The loader from `folder` (the program's own folder). Fails with a text naming the file and
// the system's reason when it cannot be loaded or lacks an entry point.
[[nodiscard]] Result<WebViewEntryPoints> load_web_view_loader(const std::filesystem::path& folder);

// The version of the installed runtime. Fails with the system's text when there is none.
[[nodiscard]] Result<std::string> available_browser_version(const WebViewEntryPoints& loader);

}  // namespace zintrel::window_host::win32
