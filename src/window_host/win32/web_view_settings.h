// What each web view allows its page and its user, by build type: the developer tools only in
// debugging builds; no zoom by keys, wheel or pinch; no status bar and no host objects; form
// autofill on; and in release builds neither the web view's own context menu nor its browser
// shortcut keys (reload, find, print, ...).
#pragma once

#include <windows.h>

#include <WebView2.h>

#include "common/result.h"

namespace zintrel::window_host::win32 {

enum class BuildKind { debug, develop, release };

inline constexpr BuildKind kThisBuild =
#if defined(ZINTREL_DEVELOPER_EXTRAS)
    BuildKind::debug;
#elif defined(ZINTREL_RELEASE_BUILD)
    BuildKind::release;
#else
    BuildKind::develop;
#endif

struct WebViewSettings {
  bool dev_tools = false;
  bool default_context_menus = true;
  bool browser_accelerator_keys = true;
  bool zoom_control = false;
  bool pinch_zoom = false;
  bool status_bar = false;
  bool host_objects = false;
  bool general_autofill = true;
  friend bool operator==(const WebViewSettings&, const WebViewSettings&) = default;
};

WebViewSettings web_view_settings_for(BuildKind kind);

// Sets every member of `wanted` on the web view's settings. A setting that the installed
// runtime is too old to have is left as it is; one that it refuses fails with its text.
[[nodiscard]] Status apply_web_view_settings(ICoreWebView2Settings& settings,
                                             const WebViewSettings& wanted);

}  // namespace zintrel::window_host::win32
