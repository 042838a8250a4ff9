// The pages' calls on WebView2: a web message of text from a window's page becomes a call of
// the bridge, made as that window and with the origin of the page that sent it, and its answer
// goes back to that window's page under the call's id (bridge/page_message.h has the texts).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "host/app_handle.h"
#include "window_host/bridge/bridge.h"
#include "window_host/win32/web_view_environment.h"

namespace zintrel::window_host::win32 {

class PageChannel {
 public:
  // Posts a text to the page of the window with this label, when it still has one; on the
  // event-loop thread.
  using SendToPage = std::function<void(std::string_view label, std::string text)>;

  // `app` and `host` outlive the channel and every call it started.
  PageChannel(host::AppHandle& app, HostOperations& host, PostToLoop post, SendToPage send);

  // One web message of the page shown in window `label`, whose document is at `source_uri`; on
  // the event-loop thread, after the web view's handler has returned (a call may wait for a
  // dialog, which cannot run inside that handler). A message with no id to answer under is
  // dropped. Every answer is queued on the loop behind what the call sent before it, so a
  // call's progress messages reach the page first.
  void take(std::string label, std::string_view source_uri, std::string_view text);

 private:
  host::AppHandle& app_;
  HostOperations& host_;
  PostToLoop post_;
  SendToPage send_;
};

}  // namespace zintrel::window_host::win32
