#include "window_host/win32/web_view_loader.h"

#include "common/utf.h"
#include "platform/loadable_library.h"
#include "window_host/win32/system_text.h"
#include "window_host/win32/web_view_text.h"

namespace zintrel::window_host::win32 {
namespace {

using CreateEnvironment =
    HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
using BrowserVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);

Result<void*> entry_point(const std::filesystem::path& library, const char* name) {
  auto address = platform::library_symbol(library, name);
  if (!address.ok()) {
    return Fail("could not load " + path_to_utf8_lossy(library) + ": " + address.error().text());
  }
  return *address;
}

}  // namespace

Result<WebViewEntryPoints> load_web_view_loader(const std::filesystem::path& folder) {
  const std::filesystem::path library = folder / kLoaderFileName;
  auto create = entry_point(library, "CreateCoreWebView2EnvironmentWithOptions");
  if (!create.ok()) return Fail(create.error());
  auto version = entry_point(library, "GetAvailableCoreWebView2BrowserVersionString");
  if (!version.ok()) return Fail(version.error());
  return WebViewEntryPoints{reinterpret_cast<CreateEnvironment>(*create),
                            reinterpret_cast<BrowserVersion>(*version)};
}

Result<std::string> available_browser_version(const WebViewEntryPoints& loader) {
  LPWSTR version = nullptr;
  const HRESULT result = loader.browser_version(nullptr, &version);
  std::string text = take_co_string(version);
  if (FAILED(result)) return Fail(hresult_text(result));
  // The loader answers success with no version when no runtime is installed.
  if (text.empty()) return Fail(hresult_text(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
  return text;
}

}  // namespace zintrel::window_host::win32
