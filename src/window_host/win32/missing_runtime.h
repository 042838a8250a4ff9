// When the web views cannot run: the loader beside the program is missing, no WebView2 Runtime
// is installed, or the runtime failed once the windows were opening. The user is told in a
// native message what is missing and where the runtime is to be had; the host then ends with
// the error, which start-up records as the application's failure.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"
#include "window_host/win32/web_view_loader.h"

namespace zintrel::window_host::win32 {

// Where Windows users get the runtime.
inline constexpr std::string_view kRuntimeDownloadPage =
    "https://developer.microsoft.com/microsoft-edge/webview2/";

enum class WebViewProblem {
  loader_missing,   // the loader beside the program cannot be loaded
  runtime_missing,  // no runtime is installed
  runtime_failed,   // the environment or a web view could not be made
};

// What the host knows of a web view that cannot run.
struct WebViewFailure {
  WebViewProblem problem;
  std::string detail;  // the loader's or the system's text

  // The host's error, as `run` gives it.
  std::string error() const;
};

// The loader beside the program (`folder`) and an installed runtime, or what is missing.
[[nodiscard]] Expected<WebViewEntryPoints, WebViewFailure> find_web_view(
    const std::filesystem::path& folder);
// The same, with the loader's entry points given (a test's).
[[nodiscard]] Expected<WebViewEntryPoints, WebViewFailure> check_runtime(WebViewEntryPoints loader);

// The message's title and text for `product` (the application's name).
std::string missing_runtime_title(std::string_view product);
std::string missing_runtime_text(std::string_view product, const WebViewFailure& failure);

// Shows the message, owned by no window, and returns once the user has closed it.
void show_missing_runtime(std::string_view product, const WebViewFailure& failure);

}  // namespace zintrel::window_host::win32
