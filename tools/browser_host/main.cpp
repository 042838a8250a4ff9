// The browser test host's HTTP side; see browser_host.h for what it answers.
#include <httplib.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <iostream>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/elevated_operations.h"
#include "app/program_mode.h"
#include "app/shared_states.h"
#include "app_caches/app_cache_runs.h"
#include "browser_host.h"
#include "common/json_read.h"
#include "common/utf.h"
#include "common/version.h"
#include "config/app_config.h"
#include "config/embedded_assets.h"
#include "elevation/elevated_action.h"
#include "game_sessions/game_session_watcher.h"
#include "host/front_end_server.h"
#include "platform/environment.h"
#include "platform/error_messages.h"
#include "platform/files.h"
#include "platform/secure_random.h"
#include "updater/curl_transport.h"
#include "updater/updater.h"

namespace zintrel::browser_host {
namespace {

// admit sets this cookie when it sees the token in the query, and has_cookie looks for it on every
// later request.
constexpr char kTokenCookie[] = "zintrel_token";

// Every open event stream, each with the messages not yet sent to it.
class EventHub {
 public:
  // One per open stream. The hub's list and the stream's provider callbacks each hold a shared_ptr
  // to it, so it lives until both have let go. Only messages published after subscribe reach it.
  struct Subscriber {
    std::string window;
    std::deque<std::string> pending;
    bool closed = false;
  };

  std::shared_ptr<Subscriber> subscribe(std::string window) {
    std::lock_guard lock(mutex_);
    auto subscriber = std::make_shared<Subscriber>();
    subscriber->window = std::move(window);
    subscribers_.push_back(subscriber);
    return subscriber;
  }
  // Called from the stream's release callback once the connection ends; the subscriber is removed
  // by pointer identity.
  void unsubscribe(const std::shared_ptr<Subscriber>& subscriber) {
    std::lock_guard lock(mutex_);
    subscribers_.remove(subscriber);
  }
  // To every stream, or only to the streams of `window`.
  void publish(std::string message, std::optional<std::string_view> window = std::nullopt) {
    std::lock_guard lock(mutex_);
    for (auto& subscriber : subscribers_) {
      // Each matching stream gets its own copy of the message. With `window` set, only subscribers
      // whose label equals it exactly receive the message.
      if (!window || subscriber->window == *window) subscriber->pending.push_back(message);
    }
    // Wakes every waiting next(); a subscriber whose queue is still empty goes back to waiting
    // through the predicate.
    changed_.notify_all();
  }
  // Runs once listening has returned in start_serving; every waiting provider then wakes and ends
  // its stream.
  void close_all() {
    std::lock_guard lock(mutex_);
    for (auto& subscriber : subscribers_) subscriber->closed = true;
    changed_.notify_all();
  }
  // The next message, or nothing after `wait` without one (the stream then sends a keep-alive
  // comment) or once the hub closed.
  std::optional<std::string> next(Subscriber& subscriber, std::chrono::seconds wait, bool& closed) {
    std::unique_lock lock(mutex_);
    // Returns when a message is queued, when the hub closes, or after `wait` runs out; the
    // predicate also covers spurious wake-ups.
    changed_.wait_for(lock, wait, [&] { return !subscriber.pending.empty() || subscriber.closed; });
    // `closed` is reported even when messages remain; the stream's provider checks it first and
    // then ends without sending them.
    closed = subscriber.closed;
    if (subscriber.pending.empty()) return std::nullopt;
    std::string message = std::move(subscriber.pending.front());
    subscriber.pending.pop_front();
    return message;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::list<std::shared_ptr<Subscriber>> subscribers_;
};

// The application handle that the back end's commands see in this host: events go to the hub's
// streams, and windows are recorded instead of drawn.
class BrowserApp final : public host::AppHandle {
 public:
  BrowserApp(EventHub& events, ScriptedDesktop& desktop)
      : resolver_(host::make_path_resolver(kBundleIdentifier)),
        context_(build_app_context(embedded_assets())),
        events_(events),
        desktop_(desktop) {}

  const host::PathResolver& path() const override { return *resolver_; }
  host::ManagedStates& states() override { return states_; }
  const host::AppContext& context() const override { return context_; }
  // emit reaches every stream; emit_to reaches only the streams opened with that window label.
  // Both send the same {"event","payload"} message text.
  void emit(std::string_view event, std::string payload_json) override {
    events_.publish(window_host::event_message_json(event, payload_json));
  }
  void emit_to(std::string_view window, std::string_view event, std::string payload_json) override {
    events_.publish(window_host::event_message_json(event, payload_json), window);
  }

  // Only windows that are still open are found; a closed window stays owned in made_ but is no
  // longer in open_.
  host::Window* get_window(std::string_view label) override {
    std::lock_guard lock(windows_mutex_);
    const auto it = open_.find(label);
    return it == open_.end() ? nullptr : it->second;
  }
  Result<host::Window*> create_window(const host::WindowConfig& config) override {
    std::lock_guard lock(windows_mutex_);
    // A label can be reused only once its window has closed and forget removed it.
    if (open_.contains(config.label)) return Fail("a window labelled " + config.label + " exists");
    // Kept until the end, as a command may still hold a window it closed.
    made_.push_back(std::make_unique<RecordedWindow>(
        *this, desktop_, config.label, [this](const host::Window& closed) { forget(&closed); }));
    open_.emplace(config.label, made_.back().get());
    desktop_.record_window_operation(config.label, "create", recorded_window_config(config));
    return static_cast<host::Window*>(made_.back().get());
  }

 private:
  // Removes the entry by pointer value, not by label. It runs from RecordedWindow::close before
  // the "close" record is written.
  void forget(const host::Window* window) {
    std::lock_guard lock(windows_mutex_);
    std::erase_if(open_, [window](const auto& entry) { return entry.second == window; });
  }

  std::unique_ptr<host::PathResolver> resolver_;
  host::ManagedStates states_;
  host::AppContext context_;
  EventHub& events_;
  ScriptedDesktop& desktop_;
  std::mutex windows_mutex_;
  std::vector<std::unique_ptr<RecordedWindow>> made_;
  // std::less<> lets find take a string_view without building a std::string.
  std::map<std::string, host::Window*, std::less<>> open_;
};

// Sixteen random bytes become 32 lowercase hex digits, high nibble first; for example, byte 0xa7
// gives "a7". Nothing is returned when the secure source fails.
std::optional<std::string> random_token() {
  std::array<std::uint8_t, 16> bytes{};
  if (!platform::fill_secure_random(bytes).ok()) return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (std::uint8_t b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

// Splits the Cookie header on ';', drops leading spaces, and compares each whole "name=value"
// piece. For example, "a=1; zintrel_token=abc" gives the pieces "a=1" and "zintrel_token=abc".
bool has_cookie(const httplib::Request& request, std::string_view name, std::string_view value) {
  const std::string expected = std::string(name) + "=" + std::string(value);
  const std::string cookies = request.get_header_value("Cookie");
  std::size_t at = 0;
  // `<=` lets the last piece, the text after the final ';', be checked too; `at = end + 1` then
  // moves past the end and stops the loop. An empty header gives one empty piece, which never
  // matches.
  while (at <= cookies.size()) {
    std::size_t end = cookies.find(';', at);
    if (end == std::string::npos) end = cookies.size();
    std::string_view piece = std::string_view(cookies).substr(at, end - at);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    if (piece == expected) return true;
    at = end + 1;
  }
  return false;
}

void answer_json(httplib::Response& response, int status, const Json& body) {
  response.status = status;
  // The replace handler puts a substitute character in place of invalid UTF-8 in strings instead
  // of throwing while writing the answer.
  response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace),
                       "application/json");
}

// The updater's settings come from the options only, so a test serves its own feed, signed
// with its own key, behind its own certificate authority.
struct UpdaterOptions {
  std::vector<std::string> endpoints;
  std::string pubkey;
  std::optional<std::string> ca_file;
};

std::shared_ptr<updater::Updater> make_test_updater(const host::AppContext& context,
                                                    const UpdaterOptions& options) {
  // The updater identifies itself as "zintrel/<version>"; the certificate authority file is set
  // only when --updater-ca was given.
  updater::CurlTransportOptions transport{"zintrel/" + context.version, std::nullopt};
  if (options.ca_file) transport.ca_file = *options.ca_file;
  return std::make_shared<updater::Updater>(
      updater::UpdaterOptions{{options.endpoints, options.pubkey}, context.version},
      updater::make_curl_transport(std::move(transport)));
}

class Server {
 public:
  // Members are built in declaration order, so events_ and desktop_ exist before app_ takes
  // references to them. Moving app_ above them would hand it dangling objects.
  Server(std::string token, host::WebServices services, const UpdaterOptions& updater)
      : token_(std::move(token)), services_(std::move(services)), app_(events_, *desktop_) {
    register_shared_states(app_.states());
    app_.states().manage<host::SaveDialogService>(desktop_);
    app_.states().manage(std::make_shared<AppCacheRemoval>(AppCacheRemoval{
        .remove_file = [desktop = desktop_](const std::filesystem::path& path) -> SysStatus {
          // A refused path fails with Windows error 32, the sharing violation that a file in use
          // gives.
          constexpr std::uint32_t kSharingViolation = 32;
          // The path is turned into UTF-8 so it compares against the strings the script gave.
          if (desktop->refuses_removal(path_to_utf8(path))) {
            return Fail(platform::windows_error(kSharingViolation));
          }
          return platform::remove_file(path);
        }}));
    // Without endpoints no updater is managed, and plugin:updater|check is answered by
    // ScriptedDesktop::other_operation.
    if (!updater.endpoints.empty())
      app_.states().manage(make_test_updater(app_.context(), updater));
    // All requests share 16 worker threads. An open event stream keeps one of them waiting for as
    // long as it lasts.
    server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
    // This runs before any route, including the control routes, so a request without the token
    // never reaches a handler.
    server_.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
          return admit(request, response);
        });
    server_.Post("/__zintrel/invoke",
                 [this](const httplib::Request& request, httplib::Response& response) {
                   invoke(request, response);
                 });
    server_.Get("/__zintrel/events",
                [this](const httplib::Request& request, httplib::Response& response) {
                  stream_events(request, response);
                });
    server_.Post("/__zintrel/control/script",
                 [this](const httplib::Request& request, httplib::Response& response) {
                   auto script = parse_json(request.body);
                   // A body that is not JSON gets 400 with the parser's text. A malformed script
                   // gets 400 with apply_script's text, and success answers 200 with null.
                   if (!script.ok()) return answer_json(response, 400, Json(script.error().text()));
                   auto applied = desktop_->apply_script(*script);
                   answer_json(response, applied.ok() ? 200 : 400,
                               applied.ok() ? Json(nullptr) : Json(applied.error()));
                 });
    server_.Post("/__zintrel/control/app-reopened",
                 [this](const httplib::Request&, httplib::Response& response) {
                   app_.emit("app-reopened", "null");
                   answer_json(response, 200, Json(nullptr));
                 });
    server_.Get("/__zintrel/control/log",
                [this](const httplib::Request&, httplib::Response& response) {
                  answer_json(response, 200, desktop_->log());
                });
    // The catch-all is registered last; httplib tries routes in registration order, so the fixed
    // paths above are matched first.
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      serve_asset(request, response);
    });
  }

  // Binds the loopback address; gives the port, or -1.
  int bind(int port) {
    // Port 0 lets the system pick, and the picked port is returned; any other port is returned as
    // given, or -1 when binding fails.
    if (port == 0) return port_ = server_.bind_to_any_port("127.0.0.1");
    return port_ = server_.bind_to_port("127.0.0.1", port) ? port : -1;
  }
  // The game-session watcher, as the window application's setup hook starts it.
  void start_watcher() { game_sessions::spawn_game_session_watcher(app_); }
  // origin_ and site_ must be set before listening, because serve_asset and origin_of read them.
  // listen_after_bind blocks until the server stops, and only then are the streams closed.
  void start_serving() {
    origin_ = "http://127.0.0.1:" + std::to_string(port_);
    site_ = host::FrontEndSite{origin_, content_security_policy(origin_, services_), services_};
    server_.listen_after_bind();
    events_.close_all();
  }
  std::string first_url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
  }

 private:
  bool is_control(const httplib::Request& request) const {
    return request.path.starts_with("/__zintrel/control/");
  }

  // Lets a request through only when it carries the token: control requests in their
  // Authorization header, all others as the query parameter or the cookie it sets.
  httplib::Server::HandlerResponse admit(const httplib::Request& request,
                                         httplib::Response& response) {
    using Handled = httplib::Server::HandlerResponse;
    // Control requests pass only with the Bearer header; they fall through to 403 even when the
    // cookie or query token is present.
    if (is_control(request)) {
      if (request.get_header_value("Authorization") == "Bearer " + token_)
        return Handled::Unhandled;
    } else if (request.has_param("token") && request.get_param_value("token") == token_) {
      response.set_header("Set-Cookie", std::string(kTokenCookie) + "=" + token_ +
                                            "; Path=/; HttpOnly; SameSite=Strict");
      return Handled::Unhandled;
    } else if (has_cookie(request, kTokenCookie, token_)) {
      return Handled::Unhandled;
    }
    response.status = 403;
    response.set_content("forbidden", "text/plain");
    return Handled::Handled;
  }

  void serve_asset(const httplib::Request& request, httplib::Response& response) {
    // request.path carries no query string, so the front-end server sees only the origin and the
    // path.
    std::string url = origin_ + request.path;
    host::FrontEndResponse answer = host::serve_front_end_request(assets_, site_, url);
    response.status = answer.status;
    std::string content_type = "application/octet-stream";
    for (auto& [name, value] : answer.headers) {
      // Content-Type is kept apart because set_content takes it as an argument; without one from
      // the answer, octet-stream is sent.
      if (name == "Content-Type") {
        content_type = value;
      } else {
        response.set_header(name, value);
      }
    }
    response.set_content(std::string(answer.body.begin(), answer.body.end()), content_type);
  }

  config::CallerOrigin origin_of(const httplib::Request& request) const {
    // Exact text comparison: a missing Origin header gives an empty string, which counts as
    // remote.
    return request.get_header_value("Origin") == origin_ ? config::CallerOrigin::local
                                                         : config::CallerOrigin::remote;
  }

  void invoke(const httplib::Request& request, httplib::Response& response) {
    auto body = parse_json(request.body);
    if (!body.ok() || body->kind() != JsonKind::object) {
      return answer_json(response, 400, Json("the call must be a JSON object"));
    }
    window_host::PageCall call;
    call.origin = origin_of(request);
    call.args = JsonValue();
    // Unknown members are ignored. A window or command that is not a string leaves that field at
    // its default, and a body without args passes a default-constructed value.
    for (const JsonMember& member : body->members()) {
      if (member.key == "window" && member.value.kind() == JsonKind::string) {
        call.window = member.value.as_string();
      } else if (member.key == "command" && member.value.kind() == JsonKind::string) {
        call.command = member.value.as_string();
      } else if (member.key == "args") {
        call.args = member.value;
      }
    }
    // handle_page_call answers through its callback, so this handler thread waits on the future
    // until the reply is set.
    std::promise<host::Reply> answered;
    auto reply = answered.get_future();
    window_host::handle_page_call(app_, *desktop_, std::move(call),
                                  [&answered](host::Reply r) { answered.set_value(std::move(r)); });
    const host::Reply result = reply.get();
    response.status = 200;
    // result.json is placed into the answer as it is, so it must already be JSON text.
    response.set_content(std::string("{\"ok\":") + (result.success ? "true" : "false") +
                             ",\"value\":" + result.json + "}",
                         "application/json");
  }

  void stream_events(const httplib::Request& request, httplib::Response& response) {
    const std::string window = request.get_param_value("window");
    // Access is decided from the window label in the query alone, by the same check that guards
    // plugin:event|listen.
    if (!config::check_command_access(window, "plugin:event|listen").ok()) {
      response.status = 403;
      response.set_content("forbidden", "text/plain");
      return;
    }
    // Subscribing before the provider is set up queues every event published from this point on.
    auto subscriber = events_.subscribe(window);
    response.set_header("Cache-Control", "no-store");
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, subscriber](std::size_t, httplib::DataSink& sink) {
          bool closed = false;
          auto message = events_.next(*subscriber, std::chrono::seconds(10), closed);
          if (closed) return false;
          const std::string chunk = message ? "data: " + *message + "\n\n" : ": keep-alive\n\n";
          return sink.write(chunk.data(), chunk.size());
        },
        [this, subscriber](bool) { events_.unsubscribe(subscriber); });
  }

  std::string token_;
  host::WebServices services_;
  EventHub events_;
  std::shared_ptr<ScriptedDesktop> desktop_ = std::make_shared<ScriptedDesktop>();
  BrowserApp app_;
  host::AssetProvider assets_{embedded_asset_table()};
  httplib::Server server_;
  int port_ = -1;
  std::string origin_;
  host::FrontEndSite site_;
};

}  // namespace
}  // namespace zintrel::browser_host

int main(int argc, char** argv) {
  using namespace zintrel::browser_host;
  // The same process environment as the program's own start.
  zintrel::platform::prepare_process_environment();
  // Commands that need administrator rights relaunch the running executable with an elevated
  // flag, so this host answers those command lines as the program does.
  {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const zintrel::ModeChoice choice = zintrel::choose_program_mode(arguments);
    if (choice.mode == zintrel::ProgramMode::elevated_instance) {
      zintrel::run_elevated_action(choice.flag, choice.payload,
                                   zintrel::elevated_operation_table());
    }
  }
  int port = 0;
  zintrel::host::WebServices services = zintrel::builtin_web_services();
  UpdaterOptions updater;
  // An option without its value is a usage fault like an unknown one.
  bool usage_ok = argc % 2 == 1;
  for (int i = 1; usage_ok && i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    if (option == "--port") {
      // atoi gives 0 for text that is not a number, which then means a port the system picks.
      port = std::atoi(argv[i + 1]);
    } else if (option == "--account-service") {
      services.account = argv[i + 1];
    } else if (option == "--range-service") {
      services.password_range = argv[i + 1];
    } else if (option == "--updater-endpoint") {
      // Repeatable: each occurrence adds one endpoint in the order given.
      updater.endpoints.emplace_back(argv[i + 1]);
    } else if (option == "--updater-pubkey") {
      updater.pubkey = argv[i + 1];
    } else if (option == "--updater-ca") {
      updater.ca_file = argv[i + 1];
    } else {
      usage_ok = false;
    }
  }
  if (!usage_ok) {
    std::cerr << "usage: zintrel_browser_host [--port N] [--account-service ORIGIN]"
                 " [--range-service ORIGIN] [--updater-endpoint URL]... [--updater-pubkey KEY]"
                 " [--updater-ca PEM]\n";
    // A usage fault exits with 2, and failures while starting exit with 1.
    return 2;
  }
  auto token = random_token();
  if (!token) {
    std::cerr << "zintrel_browser_host: no random token could be drawn\n";
    return 1;
  }
  Server server(*token, std::move(services), updater);
  if (server.bind(port) < 0) {
    std::cerr << "zintrel_browser_host: cannot listen on 127.0.0.1\n";
    return 1;
  }
  // endl flushes the line, so a test reading stdout gets the URL before serving blocks.
  std::cout << server.first_url() << std::endl;
  server.start_watcher();
  // Blocks until the server stops.
  server.start_serving();
  return 0;
}
