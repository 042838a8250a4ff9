// The one WebView2 environment of the application: its browser process, the user-data folder
// its pages' storage lives in, and what every web view of it serves its pages from.
#pragma once

#include <windows.h>

#include <WebView2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"
#include "host/asset_provider.h"
#include "host/front_end_server.h"
#include "window_host/win32/web_view_loader.h"

namespace zintrel::window_host::win32 {

// The origin the embedded front end is served under: plain http, as the configuration's
// useHttpsScheme off says; a .localhost host is a secure context all the same. One constant,
// since the pages' storage is kept by origin.
inline constexpr std::string_view kAppOrigin = "http://zintrel.localhost";

// Queues work on the event-loop thread, to run after the current handler has returned, in the
// order queued; callable from any thread.
using PostToLoop = std::function<void(std::function<void()>)>;
// Runs work away from the event loop (the async runtime's workers); the caller runs it inline
// when none is given.
using RequestWorker = std::function<void(std::function<void()>)>;

// What the web views serve their pages from. The assets and the site outlive the environment.
struct FrontEndServing {
  const host::AssetProvider* assets = nullptr;
  const host::FrontEndSite* site = nullptr;
  RequestWorker worker;
};

// `<identifier>\webview` under the local application-data folder: the folder beside the
// program, the web view's default, cannot be written under Program Files.
[[nodiscard]] Result<std::filesystem::path> web_view_user_data_folder(std::string_view identifier);

// Created on the event-loop thread, and used only there.
class WebViewEnvironment {
 public:
  // Starts creating the environment, whose user data go to `user_data_folder`.
  WebViewEnvironment(const WebViewEntryPoints& loader,
                     const std::filesystem::path& user_data_folder, FrontEndServing serving,
                     PostToLoop post);
  ~WebViewEnvironment();
  WebViewEnvironment(const WebViewEnvironment&) = delete;
  WebViewEnvironment& operator=(const WebViewEnvironment&) = delete;

  // Calls `ready` once the environment is there (at once when it is), or `failed` with the
  // text of why it could not be created.
  void when_ready(std::function<void(ICoreWebView2Environment&)> ready,
                  std::function<void(const std::string&)> failed);

  const FrontEndServing& serving() const { return serving_; }
  const PostToLoop& post() const { return post_; }

 private:
  struct State;
  std::shared_ptr<State> state_;
  FrontEndServing serving_;
  PostToLoop post_;
};

}  // namespace zintrel::window_host::win32
