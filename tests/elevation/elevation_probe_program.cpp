// Both sides of an elevated launch, for the launcher's tests.
//   elevation_probe_program launch <flag> <payload>   launches itself elevated with the two
//       arguments and prints the outcome ("ok" or the error text)
//   elevation_probe_program <flag> <payload>          the elevated side: appends what it received
//       (hex of each argument, and whether it runs elevated) to the file ZINTREL_PROBE_OUT names,
//       then ends as the payload says: "exit:N" with code N, "abort" by a fatal signal or fault,
//       anything else with 0
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/utf.h"
#include "elevation/launch_elevated.h"
#include "platform/arguments.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/hex.h"

namespace {

using zintrel::testing::hex;

int elevated_side(const std::string& flag, const std::string& payload) {
  if (const auto out = zintrel::platform::get_env("ZINTREL_PROBE_OUT")) {
    auto file = zintrel::platform::File::open(
        zintrel::path_from_utf8(*out),
        {zintrel::platform::Access::append, zintrel::platform::Disposition::open_or_create});
    if (file.ok()) {
      const bool elevated = zintrel::platform::is_process_elevated();
      (void)file->write_all(hex(flag) + " " + hex(payload) + " " +
                            (elevated ? "elevated" : "limited") + "\n");
    }
  }
  if (payload.rfind("exit:", 0) == 0) return std::atoi(payload.c_str() + 5);
  if (payload == "abort") std::abort();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = zintrel::platform::command_line_arguments(argc, argv);
  if (!arguments) return 120;
  if (arguments->size() == 4 && (*arguments)[1] == "launch") {
    const auto launched = zintrel::launch_elevated_action({(*arguments)[2], (*arguments)[3]});
    const std::string outcome = launched.ok() ? "ok" : launched.error();
    std::fwrite(outcome.data(), 1, outcome.size(), stdout);
    return 0;
  }
  if (arguments->size() == 3) return elevated_side((*arguments)[1], (*arguments)[2]);
  return 121;
}
