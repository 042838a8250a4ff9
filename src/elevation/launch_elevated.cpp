/*
 * Starts this executable elevated with one flag and one payload and turns the outcome into a
 * Status, with different messages for a failed launch and a non-zero exit code. Text holding NUL
 * is refused before any prompt appears.
 */
#include "elevation/launch_elevated.h"

#include "common/command_line.h"
#include "platform/elevation.h"
#include "platform/error_messages.h"
#include "platform/process.h"

namespace zintrel {
namespace {

constexpr std::uint32_t kInvalidParameter = 87;

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace

std::string elevated_parameters(const ElevatedAction& action) {
  return windows_parameters({action.flag, action.payload});
}

Status launch_elevated_action(const ElevatedAction& action) {
  auto executable = platform::current_executable_path();
  // Without its own path the program cannot start a copy of itself, so the error is returned and
  // nothing is launched.
  if (!executable.ok()) return Fail(executable.error().text());
  return launch_elevated_action_of(*executable, action);
}

Status launch_elevated_action_of(const std::filesystem::path& program,
                                 const ElevatedAction& action) {
  // The shell takes the parameters as a NUL-terminated text: the instance would get them cut.
  if (holds_nul(action.flag) || holds_nul(action.payload)) {
    // Reported with the invalid-parameter system text so that it reads like a refused launch.
    return Fail("elevation was cancelled or failed: " +
                platform::windows_error(kInvalidParameter).text());
  }
  auto exit_code = platform::run_elevated_and_wait(program, elevated_parameters(action));
  if (!exit_code.ok())
    return Fail("elevation was cancelled or failed: " + exit_code.error().text());
  if (*exit_code != 0)
    return Fail("the elevated action exited with code " + std::to_string(*exit_code));
  return Ok();
}

}  // namespace zintrel
