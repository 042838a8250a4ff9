#include "window_host/win32/resource_serving.h"

#include <shlwapi.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "window_host/bridge/page_message.h"
#include "window_host/win32/com_callback.h"
#include "window_host/win32/system_text.h"
#include "window_host/win32/web_view_text.h"
#include "window_host/win32/wide_text.h"

namespace zintrel::window_host::win32 {
namespace {

const wchar_t* reason_phrase(int status) {
  switch (status) {
    case 200: return L"OK";
    case 404: return L"Not Found";
    case 500: return L"Internal Server Error";
    default: return L"";
  }
}

// The headers as the web view takes them: "Name: value" lines joined by CR LF.
std::wstring header_lines(const host::FrontEndResponse& answer) {
  std::string lines;
  for (const auto& [name, value] : answer.headers) {
    if (!lines.empty()) lines += "\r\n";
    lines += name + ": " + value;
  }
  return shown_text(lines);
}

}  // namespace

struct ResourceServing::State {
  struct Pending {
    ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args;
    ComPtr<ICoreWebView2Deferral> deferral;
  };

  HRESULT take(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    if (HRESULT got = args->get_Request(request.receive()); FAILED(got) || !request) return got;
    LPWSTR uri = nullptr;
    if (HRESULT got = request->get_Uri(&uri); FAILED(got)) return got;
    std::string url = take_co_string(uri);
    // The filter names our origin; anything else the web view may still ask is not ours.
    if (caller_origin_of(url, kAppOrigin) != config::CallerOrigin::local) return S_OK;
    ComPtr<ICoreWebView2Deferral> deferral;
    if (HRESULT got = args->GetDeferral(deferral.receive()); FAILED(got)) return got;

    const std::uint64_t id = ++last_id;
    pending.emplace(id, Pending{ComPtr(args), std::move(deferral)});
    // Only the URL and the answer cross threads; the web view's objects stay on this one.
    auto work = [weak = self, id, url = std::move(url), assets = serving.assets,
                 site = serving.site, post = post] {
      auto answer = std::make_shared<host::FrontEndResponse>(
          host::serve_front_end_request(*assets, *site, url));
      post([weak, id, answer] {
        if (auto state = weak.lock()) state->finish(id, *answer);
      });
    };
    if (serving.worker) {
      serving.worker(std::move(work));
    } else {
      work();
    }
    return S_OK;
  }

  void finish(std::uint64_t id, const host::FrontEndResponse& answer) {
    const auto it = pending.find(id);
    if (it == pending.end()) return;
    Pending request = std::move(it->second);
    pending.erase(it);
    // The stream holds its own copy of the bytes.
    auto body = ComPtr<IStream>::adopt(
        ::SHCreateMemStream(answer.body.data(), static_cast<UINT>(answer.body.size())));
    const std::wstring headers = header_lines(answer);
    ComPtr<ICoreWebView2WebResourceResponse> response;
    if (body && SUCCEEDED(environment->CreateWebResourceResponse(
                    body.get(), answer.status, reason_phrase(answer.status), headers.c_str(),
                    response.receive()))) {
      (void)request.args->put_Response(response.get());
    }
    // Without a response the web view fails the request itself, which is all that is left.
    (void)request.deferral->Complete();
  }

  ComPtr<ICoreWebView2> view;
  ComPtr<ICoreWebView2Environment> environment;
  FrontEndServing serving;
  PostToLoop post;
  std::weak_ptr<State> self;
  EventRegistrationToken token{};
  std::uint64_t last_id = 0;
  std::map<std::uint64_t, Pending> pending;
};

ResourceServing::ResourceServing(std::shared_ptr<State> state) : state_(std::move(state)) {}

Result<std::unique_ptr<ResourceServing>> ResourceServing::attach(
    ICoreWebView2& view, ICoreWebView2Environment& environment, const FrontEndServing& serving,
    PostToLoop post) {
  auto state = std::make_shared<State>();
  state->view = ComPtr(&view);
  state->environment = ComPtr(&environment);
  state->serving = serving;
  state->post = std::move(post);
  state->self = state;

  const std::wstring filter = shown_text(std::string(kAppOrigin) + "/*");
  if (HRESULT added =
          view.AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
      FAILED(added)) {
    return Fail("could not serve the web view's pages: " + hresult_text(added));
  }
  std::weak_ptr<State> weak = state;
  auto handler = make_callback<ICoreWebView2WebResourceRequestedEventHandler>(
      IID_ICoreWebView2WebResourceRequestedEventHandler,
      [weak](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
        auto serving_state = weak.lock();
        return serving_state && args ? serving_state->take(args) : S_OK;
      });
  if (HRESULT added = view.add_WebResourceRequested(handler.get(), &state->token); FAILED(added)) {
    return Fail("could not serve the web view's pages: " + hresult_text(added));
  }
  return std::unique_ptr<ResourceServing>(new ResourceServing(std::move(state)));
}

ResourceServing::~ResourceServing() {
  (void)state_->view->remove_WebResourceRequested(state_->token);
}

}  // namespace zintrel::window_host::win32
