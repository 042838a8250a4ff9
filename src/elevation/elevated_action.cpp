#include "elevation/elevated_action.h"

#include <algorithm>

#include "crash/crash_reporter.h"
#include "paths/data_dir.h"
#include "platform/process.h"
#include "platform/standard_streams.h"

namespace zintrel {
namespace {

[[noreturn]] void end_with(const std::string& error) {
  platform::write_standard_error(error + "\n");
  platform::exit_process_now(1);
}

}  // namespace

bool is_elevated_action_flag(std::string_view text) {
  return std::find(kElevatedActionFlags.begin(), kElevatedActionFlags.end(), text) !=
         kElevatedActionFlags.end();
}

void run_elevated_action(const std::string& flag, const std::string& payload) {
  install_crash_reporter(app_data_dir_from_env(), "elevated");
  (void)payload;
  // The operations join this table as their subsystems are built.
  end_with("the elevated operation " + flag + " is not available in this version of Zintrel");
}

}  // namespace zintrel
