// Serving a web view its pages: every request under the application's origin is answered from
// the embedded front end. The answer is made on a worker (decompressing and the pages' nonces
// take a while), and handed to the web view on the event-loop thread, whose objects these are.
#pragma once

#include <windows.h>

#include <WebView2.h>

#include <memory>

#include "common/result.h"
#include "window_host/win32/web_view_environment.h"

namespace zintrel::window_host::win32 {

class ResourceServing {
 public:
  // Takes the requests of `view` under kAppOrigin, answering each with the response
  // serve_front_end_request gives (its status, every header, its bytes). On the event-loop
  // thread, as is every member.
  [[nodiscard]] static Result<std::unique_ptr<ResourceServing>> attach(
      ICoreWebView2& view, ICoreWebView2Environment& environment, const FrontEndServing& serving,
      PostToLoop post);
  // Lets go of the web view; a request whose answer is still being made is left unanswered.
  ~ResourceServing();
  ResourceServing(const ResourceServing&) = delete;
  ResourceServing& operator=(const ResourceServing&) = delete;

 private:
  struct State;
  explicit ResourceServing(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace zintrel::window_host::win32
