// Cleans the chrome cookie database that the environment's profile folders hold, then restores
// it, through the command dispatcher as the window application calls them. Prints "started"
// first and each reply after its call; the crash-safety test kills it somewhere in between.
//
//   cookie_crash_program <data folder>
#include <cstdio>
#include <memory>

#include "commands/async_runtime.h"
#include "commands/command_harness.h"
#include "common/utf.h"
#include "support/fake_app.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  zintrel::testing::FakeApp app(zintrel::path_from_utf8(argv[1]));
  app.states().manage(std::make_shared<zintrel::AsyncRuntime>(1, 1));
  std::puts("started");
  std::fflush(stdout);
  for (const auto& [command, args] : {std::pair{"clean_cookies", R"({"browsers":["chrome"]})"},
                                      std::pair{"restore_cookies", R"({"browser":"chrome"})"}}) {
    const zintrel::host::Reply reply = zintrel::testing::call_command(app, command, args);
    std::printf("%s %s\n", command, reply.json.c_str());
    std::fflush(stdout);
  }
  app.states().manage(std::shared_ptr<zintrel::AsyncRuntime>());
  return 0;
}
