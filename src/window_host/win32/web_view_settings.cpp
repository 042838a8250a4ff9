#include "window_host/win32/web_view_settings.h"

#include "window_host/win32/com_ptr.h"
#include "window_host/win32/system_text.h"
#include "window_host/win32/web_view_text.h"

namespace zintrel::window_host::win32 {

WebViewSettings web_view_settings_for(BuildKind kind) {
  WebViewSettings settings;
  settings.dev_tools = kind == BuildKind::debug;
  settings.default_context_menus = kind != BuildKind::release;
  settings.browser_accelerator_keys = kind != BuildKind::release;
  return settings;
}

Status apply_web_view_settings(ICoreWebView2Settings& settings, const WebViewSettings& wanted) {
  HRESULT failed = S_OK;
  const auto set = [&failed](HRESULT result) {
    if (FAILED(result) && SUCCEEDED(failed)) failed = result;
  };
  set(settings.put_AreDevToolsEnabled(wanted.dev_tools));
  set(settings.put_AreDefaultContextMenusEnabled(wanted.default_context_menus));
  set(settings.put_IsZoomControlEnabled(wanted.zoom_control));
  set(settings.put_IsStatusBarEnabled(wanted.status_bar));
  set(settings.put_AreHostObjectsAllowed(wanted.host_objects));
  const ComPtr<ICoreWebView2Settings> held(&settings);
  if (auto third = held.query<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3)) {
    set(third->put_AreBrowserAcceleratorKeysEnabled(wanted.browser_accelerator_keys));
  }
  if (auto fourth = held.query<ICoreWebView2Settings4>(IID_ICoreWebView2Settings4)) {
    set(fourth->put_IsGeneralAutofillEnabled(wanted.general_autofill));
  }
  if (auto fifth = held.query<ICoreWebView2Settings5>(IID_ICoreWebView2Settings5)) {
    set(fifth->put_IsPinchZoomEnabled(wanted.pinch_zoom));
  }
  if (FAILED(failed)) return Fail("could not set up the web view: " + hresult_text(failed));
  return Ok();
}

}  // namespace zintrel::window_host::win32
