// The web view of one native window: a WebView2 controller in the window's client area showing
// the window's page of the embedded front end, with the page's message channel.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "window_host/win32/web_view_environment.h"
#include "window_host/win32/web_view_settings.h"

namespace zintrel::window_host::win32 {

struct WebViewOptions {
  std::string label;  // the window's label, which its page learns before any script runs
  std::string url;    // the configured page ("index.html"), under kAppOrigin
  // The page paints only part of the window; the rest shows what lies below (the hud).
  bool transparent = false;
  WebViewSettings settings = web_view_settings_for(kThisBuild);
};

struct WebViewCallbacks {
  // A web message of text from the page, with the URI of the document that sent it; on the
  // event-loop thread, after the web view's handler has returned.
  std::function<void(std::string source_uri, std::string text)> on_message;
  // The web view could not be made, or its browser process is gone: why, in words that end
  // with the system's.
  std::function<void(const std::string& error)> on_failed;
};

// Made, used and destroyed on the event-loop thread. The native window comes first and at once;
// the web view arrives later, once the environment and then the controller are there, and only
// then shows the page.
class WebViewHost {
 public:
  // Starts making the web view in `parent`'s client area. The environment outlives the host.
  static std::unique_ptr<WebViewHost> create(WebViewEnvironment& environment, HWND parent,
                                             WebViewOptions options, WebViewCallbacks callbacks);
  // Closes the web view, or the one still on its way once it arrives.
  ~WebViewHost();
  WebViewHost(const WebViewHost&) = delete;
  WebViewHost& operator=(const WebViewHost&) = delete;

  // Posts a text to the page as a web message of text (never converted by the web view, so
  // integers beyond 2^53 stay exact). Before the web view has arrived no page listens, and the
  // text is dropped.
  void post_message(const std::string& text);
  // Where the web view lies in the parent's client area, in physical pixels; kept for the web
  // view still on its way.
  void set_bounds(const RECT& bounds);
  // Tells the web view that its window moved on the screen, so that what the page opens next
  // (a list, a date picker) opens under its control. Nothing before the web view has arrived,
  // which then reads its place itself.
  void parent_moved();
  // Moves the keyboard focus into the page, or does so once the web view has arrived.
  void focus();
  // Whether the web view has arrived and shows the page.
  bool ready() const;

 private:
  struct State;
  explicit WebViewHost(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace zintrel::window_host::win32
