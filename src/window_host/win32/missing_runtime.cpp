#include "window_host/win32/missing_runtime.h"

#include <utility>

#include "host/desktop.h"
#include "window_host/win32/dialogs.h"
#include "window_host/win32/web_view_text.h"

namespace zintrel::window_host::win32 {
namespace {

constexpr std::string_view kRuntimeName = "Microsoft Edge WebView2 Runtime";

std::string text_of(std::string_view text) { return std::string(text); }

}  // namespace

std::string WebViewFailure::error() const {
  switch (problem) {
    case WebViewProblem::loader_missing: return "the WebView2 loader cannot be loaded: " + detail;
    case WebViewProblem::runtime_missing: return "the WebView2 Runtime is not installed: " + detail;
    case WebViewProblem::runtime_failed: break;
  }
  return "the WebView2 Runtime failed: " + detail;
}

Expected<WebViewEntryPoints, WebViewFailure> check_runtime(WebViewEntryPoints loader) {
  auto version = available_browser_version(loader);
  if (!version.ok()) return Fail(WebViewFailure{WebViewProblem::runtime_missing, version.error()});
  return loader;
}

Expected<WebViewEntryPoints, WebViewFailure> find_web_view(const std::filesystem::path& folder) {
  auto loader = load_web_view_loader(folder);
  if (!loader.ok()) return Fail(WebViewFailure{WebViewProblem::loader_missing, loader.error()});
  return check_runtime(std::move(*loader));
}

std::string missing_runtime_title(std::string_view product) {
  return text_of(product) + " cannot open its window";
}

std::string missing_runtime_text(std::string_view product, const WebViewFailure& failure) {
  const std::string name(product);
  const std::string runtime(kRuntimeName);
  const std::string page(kRuntimeDownloadPage);
  switch (failure.problem) {
    case WebViewProblem::loader_missing:
      return name + " cannot open its window: its file " + utf8_text(kLoaderFileName) +
             ", which starts the " + runtime + ", is missing from the program's folder or " +
             "cannot be loaded (" + failure.detail + "). Install " + name + " again to restore " +
             "it. The " + runtime + " itself is available from " + page + ".";
    case WebViewProblem::runtime_missing:
      return name + " cannot open its window: it needs the " + runtime + ", which is not " +
             "installed on this computer. Get the runtime from " + page + ", install it and " +
             "start " + name + " again.";
    case WebViewProblem::runtime_failed: break;
  }
  return name + " cannot show its window: the " + runtime + " failed (" + failure.detail +
         "). Installing the runtime again from " + page + " may help.";
}

void show_missing_runtime(std::string_view product, const WebViewFailure& failure) {
  host::MessageDialogOptions message;
  message.kind = host::MessageDialogKind::error;
  message.title = missing_runtime_title(product);
  message.message = missing_runtime_text(product, failure);
  // Nothing more can be done when even the message cannot be shown: the error still ends the
  // host and is recorded.
  (void)run_message_dialog(message, nullptr);
}

}  // namespace zintrel::window_host::win32
