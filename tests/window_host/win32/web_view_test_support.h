// A web view as the host sees it, made of the generated doubles of the SDK's interfaces: an
// environment handed in where the loader's entry points are, which makes one controller with
// one web view and its settings. The fixture keeps the handlers the host registers, so a test
// can play the web view's part (a request, a message, a navigation) and read what the page
// would receive.
#pragma once

#include <windows.h>

#include <WebView2.h>
#include <webview2_doubles.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "common/utf.h"
#include "host/asset_provider.h"
#include "host/front_end_server.h"
#include "window_host/win32/com_ptr.h"
#include "window_host/win32/web_view_environment.h"

namespace zintrel::window_host::win32::testing {

namespace doubles = webview2_doubles;

// A string the code under test frees with CoTaskMemFree, as the web view hands them out.
inline LPWSTR co_string(std::wstring_view text) {
  auto* copy = static_cast<LPWSTR>(::CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  text.copy(copy, text.size());
  copy[text.size()] = L'\0';
  return copy;
}

// UTF-8 and the web view's UTF-16 texts; what cannot cross reads as U+FFFD.
inline std::wstring wide(std::string_view text) {
  const std::u16string utf16 = utf8_to_utf16(text).value_or(u"\uFFFD");
  return std::wstring(utf16.begin(), utf16.end());
}

inline std::string narrow(std::wstring_view text) {
  return utf16_to_utf8_lossy(std::u16string(text.begin(), text.end()));
}

// What a page receives for one request of its web view.
struct Served {
  int status = 0;
  std::string reason;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

inline std::string read_stream(IStream& stream) {
  LARGE_INTEGER start{};
  stream.Seek(start, STREAM_SEEK_SET, nullptr);
  std::string bytes;
  char chunk[4096];
  ULONG got = 0;
  while (SUCCEEDED(stream.Read(chunk, sizeof chunk, &got)) && got > 0) bytes.append(chunk, got);
  return bytes;
}

inline std::vector<std::pair<std::string, std::string>> header_pairs(const std::string& lines) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t at = 0;
  while (at < lines.size()) {
    std::size_t end = lines.find("\r\n", at);
    if (end == std::string::npos) end = lines.size();
    const std::string line = lines.substr(at, end - at);
    const std::size_t colon = line.find(": ");
    pairs.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    at = end + 2;
  }
  return pairs;
}

// The response the host asks the environment to make (CreateWebResourceResponse), as the page
// receives it.
inline Served served_response(IStream* content, int status, LPCWSTR reason, LPCWSTR headers) {
  return Served{status, narrow(reason), header_pairs(narrow(headers)),
                content ? read_stream(*content) : ""};
}

// A page's nonces are drawn anew for each response; the rest must match.
inline std::string without_nonces(const std::string& text) {
  static const std::regex nonce(R"(nonce(-|=")[0-9]+)");
  return std::regex_replace(text, nonce, "nonce$1N");
}

// What the front end's server answers for `url`.
inline Served expected_for(const host::AssetProvider& assets, const host::FrontEndSite& site,
                           const std::string& url) {
  const host::FrontEndResponse answer = host::serve_front_end_request(assets, site, url);
  return Served{answer.status, "", answer.headers,
                std::string(answer.body.begin(), answer.body.end())};
}

// One request of a page, as the web view hands it to the host's handler: what the handler asks
// of it is answered, and what it does with it is kept.
struct PageRequest {
  explicit PageRequest(std::string url_to_ask) : url(std::move(url_to_ask)) {
    request.on_get_Uri = [this](LPWSTR* out) {
      *out = co_string(wide(url));
      return S_OK;
    };
    deferral.on_Complete = [this] {
      ++completions;
      return S_OK;
    };
    args.on_get_Request = [this](ICoreWebView2WebResourceRequest** out) {
      request.AddRef();
      *out = &request;
      return S_OK;
    };
    args.on_GetDeferral = [this](ICoreWebView2Deferral** out) {
      deferral.AddRef();
      *out = &deferral;
      return S_OK;
    };
    args.on_put_Response = [this](ICoreWebView2WebResourceResponse* handed) {
      if (completions > 0) completed_before_response = true;
      response = handed;
      return S_OK;
    };
  }
  PageRequest(const PageRequest&) = delete;
  PageRequest& operator=(const PageRequest&) = delete;

  std::string url;
  doubles::FakeCoreWebView2WebResourceRequest request;
  doubles::FakeCoreWebView2Deferral deferral;
  doubles::FakeCoreWebView2WebResourceRequestedEventArgs args;
  ICoreWebView2WebResourceResponse* response = nullptr;  // the one the handler put
  int completions = 0;
  bool completed_before_response = false;
};

// The event-loop thread of a test: work posted from any thread waits until the test runs it.
class PostedWork {
 public:
  PostToLoop poster() {
    return [this](std::function<void()> work) {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
    };
  }
  std::size_t waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }
  // Runs what is queued, and what that queues, until nothing is left.
  void run_all() {
    for (;;) {
      std::function<void()> work;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      work();
    }
  }

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

// The settings as the web view ends up with them, by the name of their property.
using SettingValues = std::map<std::string, bool>;

inline void record_settings(doubles::FakeCoreWebView2Settings5& settings, SettingValues& values) {
  const auto keep = [&values](const char* name) {
    return [&values, name](BOOL value) {
      values[name] = value != FALSE;
      return S_OK;
    };
  };
  settings.on_put_AreDevToolsEnabled = keep("AreDevToolsEnabled");
  settings.on_put_AreDefaultContextMenusEnabled = keep("AreDefaultContextMenusEnabled");
  settings.on_put_AreBrowserAcceleratorKeysEnabled = keep("AreBrowserAcceleratorKeysEnabled");
  settings.on_put_IsZoomControlEnabled = keep("IsZoomControlEnabled");
  settings.on_put_IsPinchZoomEnabled = keep("IsPinchZoomEnabled");
  settings.on_put_IsStatusBarEnabled = keep("IsStatusBarEnabled");
  settings.on_put_AreHostObjectsAllowed = keep("AreHostObjectsAllowed");
  settings.on_put_IsGeneralAutofillEnabled = keep("IsGeneralAutofillEnabled");
}

// What the page of one web view receives and what its window shows of it.
struct FakeWebView {
  doubles::FakeCoreWebView2Controller2 controller;
  doubles::FakeCoreWebView2 view;
  doubles::FakeCoreWebView2Settings5 settings;

  // The handlers the host registered.
  ComPtr<ICoreWebView2WebResourceRequestedEventHandler> on_request;
  ComPtr<ICoreWebView2WebMessageReceivedEventHandler> on_message;
  ComPtr<ICoreWebView2NavigationStartingEventHandler> on_navigation;
  ComPtr<ICoreWebView2NewWindowRequestedEventHandler> on_new_window;
  ComPtr<ICoreWebView2ProcessFailedEventHandler> on_process_failed;

  std::vector<std::string> request_filters;
  std::vector<std::string> document_scripts;
  std::vector<std::string> navigations;
  std::vector<std::string> posted;  // web messages of text sent to the page
  std::vector<RECT> bounds;
  std::optional<COREWEBVIEW2_COLOR> background;
  SettingValues setting_values;
  int focus_moves = 0;
  int reloads = 0;
  bool closed = false;

  FakeWebView() {
    controller.on_get_CoreWebView2 = [this](ICoreWebView2** out) {
      view.AddRef();
      *out = &view;
      return S_OK;
    };
    controller.on_put_Bounds = [this](RECT area) {
      bounds.push_back(area);
      return S_OK;
    };
    controller.on_put_IsVisible = [](BOOL) { return S_OK; };
    controller.on_MoveFocus = [this](COREWEBVIEW2_MOVE_FOCUS_REASON) {
      ++focus_moves;
      return S_OK;
    };
    controller.on_put_DefaultBackgroundColor = [this](COREWEBVIEW2_COLOR color) {
      background = color;
      return S_OK;
    };
    controller.on_Close = [this] {
      closed = true;
      return S_OK;
    };
    view.on_get_Settings = [this](ICoreWebView2Settings** out) {
      settings.AddRef();
      *out = &settings;
      return S_OK;
    };
    record_settings(settings, setting_values);
    view.on_AddScriptToExecuteOnDocumentCreated =
        [this](LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler*) {
          document_scripts.push_back(narrow(script));
          return S_OK;
        };
    view.on_AddWebResourceRequestedFilter = [this](LPCWSTR uri,
                                                   COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
      if (context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL) request_filters.push_back(narrow(uri));
      return S_OK;
    };
    view.on_add_WebResourceRequested = keep(on_request);
    view.on_remove_WebResourceRequested = [this](EventRegistrationToken) {
      on_request.reset();
      return S_OK;
    };
    view.on_add_WebMessageReceived = keep(on_message);
    view.on_add_NavigationStarting = keep(on_navigation);
    view.on_add_NewWindowRequested = keep(on_new_window);
    view.on_add_ProcessFailed = keep(on_process_failed);
    view.on_Navigate = [this](LPCWSTR uri) {
      navigations.push_back(narrow(uri));
      return S_OK;
    };
    view.on_Reload = [this] {
      ++reloads;
      return S_OK;
    };
    view.on_PostWebMessageAsString = [this](LPCWSTR text) {
      posted.push_back(narrow(text));
      return S_OK;
    };
  }

  template <class Handler>
  static std::function<HRESULT(Handler*, EventRegistrationToken*)> keep(ComPtr<Handler>& slot) {
    return [&slot](Handler* handler, EventRegistrationToken* token) {
      slot = ComPtr<Handler>(handler);
      token->value = 1;
      return S_OK;
    };
  }

  // The page posts a web message of text from the document at `source`.
  HRESULT page_posts(const std::string& source, const std::string& text) {
    doubles::FakeCoreWebView2WebMessageReceivedEventArgs args;
    args.on_get_Source = [&](LPWSTR* out) {
      *out = co_string(wide(source));
      return S_OK;
    };
    args.on_TryGetWebMessageAsString = [&](LPWSTR* out) {
      *out = co_string(wide(text));
      return S_OK;
    };
    return on_message->Invoke(&view, &args);
  }

  // The web view is about to show `uri`; whether the host let it.
  bool navigation_allowed(const std::string& uri) {
    doubles::FakeCoreWebView2NavigationStartingEventArgs args;
    bool cancelled = false;
    args.on_get_Uri = [&](LPWSTR* out) {
      *out = co_string(wide(uri));
      return S_OK;
    };
    args.on_put_Cancel = [&](BOOL cancel) {
      cancelled = cancel != FALSE;
      return S_OK;
    };
    on_navigation->Invoke(&view, &args);
    return !cancelled;
  }
};

// The environment of one or more web views, handed in where the loader's entry points are.
struct FakeEnvironment {
  doubles::FakeCoreWebView2Environment environment;
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> created;
  std::wstring user_data_folder;
  std::vector<ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>> controllers_asked;
  std::vector<HWND> parents;

  FakeEnvironment() {
    environment.on_CreateCoreWebView2Controller =
        [this](HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
          parents.push_back(parent);
          controllers_asked.emplace_back(handler);
          return S_OK;
        };
  }

  WebViewEntryPoints loader() {
    WebViewEntryPoints entry;
    entry.create_environment =
        [this](PCWSTR, PCWSTR folder, ICoreWebView2EnvironmentOptions*,
               ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
          user_data_folder = folder;
          created = ComPtr(handler);
          return S_OK;
        };
    entry.browser_version = [](PCWSTR, LPWSTR* version) {
      *version = co_string(L"1.0.0.0");
      return S_OK;
    };
    return entry;
  }

  // The environment arrives; the handler is let go of as the web view does.
  void arrive(HRESULT result = S_OK) {
    auto handler = std::move(created);
    handler->Invoke(result, SUCCEEDED(result) ? &environment : nullptr);
  }

  // The controller asked for `index`-th arrives with the web view `made`.
  void controller_arrives(std::size_t index, FakeWebView& made) {
    auto handler = std::move(controllers_asked.at(index));
    handler->Invoke(S_OK, &made.controller);
  }
  // The controller asked for `index`-th could not be made.
  void controller_fails(std::size_t index, HRESULT result) {
    auto handler = std::move(controllers_asked.at(index));
    handler->Invoke(result, nullptr);
  }
};

}  // namespace zintrel::window_host::win32::testing
