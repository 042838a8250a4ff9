// The window application's side of an installation, for the installer tests: a headless host
// with the updater, over a transport that serves a feed and `<setup file>`'s bytes (signed with
// a fresh key) from memory. It checks, then downloads and installs through the bridge as the
// page does. Where the installer starts, the updater ends the program with exit code 0; a
// failed call prints its answer and exits with 3.
//
//   updater_install_program <setup file>
#include <iostream>
#include <memory>

#include "commands/async_runtime.h"
#include "common/json_write.h"
#include "host/headless/headless_host.h"
#include "platform/files.h"
#include "support/page_calls.h"
#include "update_signer.h"
#include "updater/updater.h"

namespace zintrel {
namespace {

// Answers every request from memory: the feed at /latest.json, the file at /setup.exe.
class MemoryTransport final : public updater::HttpTransport {
 public:
  MemoryTransport(std::string feed, std::string file)
      : feed_(std::move(feed)), file_(std::move(file)) {}
  Status get(std::string_view url, std::string_view,
             const std::function<bool(const updater::HttpHead&)>& on_head,
             const std::function<bool(std::string_view)>& on_piece) override {
    const std::string& body = url.ends_with("/latest.json") ? feed_ : file_;
    if (on_head({200, body.size()})) (void)on_piece(body);
    return Ok();
  }

 private:
  std::string feed_;
  std::string file_;
};

}  // namespace
}  // namespace zintrel

int main(int argc, char** argv) {
  using namespace zintrel;
  if (argc != 2) return 2;
  auto file = platform::read_file(argv[1]);
  auto key = update_signer::generate_key_pair();
  if (!file.ok() || !key.ok()) return 2;
  const Json feed{
      {"version", "1.15.0"},
      {"url", "https://feed.test/setup.exe"},
      {"signature", update_signer::sign(*key, *file, update_signer::SignatureAlgorithm::file)}};

  host::ManagedStates states;
  states.manage(std::make_shared<AsyncRuntime>(2, 2));
  states.manage(std::make_shared<updater::Updater>(
      updater::UpdaterOptions{{{"https://feed.test/latest.json"}, key->public_key_setting()},
                              "1.14.3"},
      std::make_shared<MemoryTransport>(feed.dump(), *file)));
  host::AppContext context;
  context.identifier = "com.oskel.zintrel-app";
  auto ran =
      host::run_headless(std::move(context), std::move(states), [](host::AppHandle& app) -> Status {
        const host::Reply checked = testing::call_from_main(app, "plugin:updater|check", "{}");
        if (!checked.success) {
          std::cout << checked.json << std::endl;
          return Fail("check");
        }
        const auto rid = Json::parse(checked.json)["rid"].get<std::uint64_t>();
        const host::Reply installed = testing::call_from_main(
            app, "plugin:updater|download_and_install", Json{{"rid", rid}, {"onEvent", 1}}.dump());
        std::cout << installed.json << std::endl;
        return Ok();
      });
  return ran.ok() ? 3 : 4;
}
