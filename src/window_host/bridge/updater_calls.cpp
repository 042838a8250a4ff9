#include "window_host/bridge/updater_calls.h"

#include <memory>
#include <optional>
#include <utility>

#include "commands/async_runtime.h"
#include "commands/command_args.h"
#include "commands/command_dispatcher.h"
#include "common/json_write.h"
#include "updater/updater.h"

namespace zintrel::window_host {
namespace {

enum class Step { check, download, install, download_and_install };

std::optional<Step> step_of(std::string_view operation) {
  if (operation == "check") return Step::check;
  if (operation == "download") return Step::download;
  if (operation == "install") return Step::install;
  if (operation == "download_and_install") return Step::download_and_install;
  return std::nullopt;
}

// A call's progress channel: numbered messages to the calling window only.
class PageChannel {
 public:
  PageChannel(host::AppHandle& app, std::string window, std::uint64_t id)
      : app_(app), window_(std::move(window)), id_(id) {}

  void send(Json message) {
    app_.emit_to(
        window_, kChannelEvent,
        write_json_lossy(Json{{"id", id_}, {"index", next_++}, {"message", std::move(message)}}));
  }
  // Tells the page, once, that every message was sent, so it delivers them all before the
  // answer.
  void close() {
    if (closed_) return;
    closed_ = true;
    app_.emit_to(window_, kChannelEvent,
                 write_json_lossy(Json{{"id", id_}, {"index", next_++}, {"end", true}}));
  }

 private:
  host::AppHandle& app_;
  std::string window_;
  std::uint64_t id_;
  std::uint64_t next_ = 0;
  bool closed_ = false;
};

struct UpdaterCall {
  Step step;
  std::uint64_t rid = 0;
  std::optional<PageChannel> channel;
};

// The answer's JSON, or its error. Ends the program where the installer needs that.
Result<std::string> run_step(host::AppHandle& app, updater::Updater& updater, UpdaterCall& call) {
  if (call.step == Step::check) {
    auto record = updater.check();
    if (!record.ok()) return Fail(std::move(record).error());
    return write_json_lossy(*record);
  }
  if (call.step != Step::install) {
    auto downloaded =
        updater.download(call.rid, [&](Json message) { call.channel->send(std::move(message)); });
    if (!downloaded.ok()) return Fail(downloaded.error());
    if (call.step == Step::download) return std::string("null");
  }
  auto installed = updater.install(call.rid);
  if (!installed.ok()) return Fail(std::move(installed).error());
  if (installed->program_must_end) {
    if (call.channel) call.channel->close();
    app.exit(0);
  }
  return std::string("null");
}

}  // namespace

void run_updater_operation(host::AppHandle& app, host::CommandCall call) {
  const std::string key = "plugin:updater|" + call.name;
  const std::optional<Step> step = step_of(call.name);
  std::shared_ptr<updater::Updater> updater = app.states().get<updater::Updater>();
  if (!step || !updater) return std::move(call.reply).fail(command_not_found_text(key));
  const std::shared_ptr<AsyncRuntime> runtime = app.states().get<AsyncRuntime>();
  if (!runtime) return std::move(call.reply).fail("the async runtime is not running");

  auto work = std::make_shared<UpdaterCall>(UpdaterCall{*step, 0, std::nullopt});
  if (*step != Step::check) {
    auto rid = read_u64_arg(call, "rid");
    if (!rid.ok()) return std::move(call.reply).fail(rid.error());
    work->rid = *rid;
  }
  if (*step == Step::download || *step == Step::download_and_install) {
    auto channel = read_u64_arg(call, "onEvent");
    if (!channel.ok()) return std::move(call.reply).fail(channel.error());
    work->channel.emplace(app, std::move(call.window), *channel);
  }

  auto reply = std::make_shared<host::ReplyHandle>(std::move(call.reply));
  runtime->run_blocking_then<Result<std::string>>(
      [&app, updater, work]() { return run_step(app, *updater, *work); },
      [work, reply, key](std::optional<Result<std::string>> answer) {
        if (work->channel) work->channel->close();
        if (!answer) {
          std::move(*reply).fail(command_fault_text(key, kBlockingTaskFailed));
        } else if (answer->ok()) {
          std::move(*reply).succeed(std::move(**answer));
        } else {
          std::move(*reply).fail(answer->error());
        }
      });
}

bool updater_registered(host::AppHandle& app) {
  return app.states().get<updater::Updater>() != nullptr;
}

}  // namespace zintrel::window_host
