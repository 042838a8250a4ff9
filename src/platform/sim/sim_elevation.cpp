// Elevation on the simulated PC: a process is elevated when the PC starts every process
// elevated, or when the simulated consent prompt started it with the elevated mark.
#include "common/command_line.h"
#include "platform/elevation.h"
#include "platform/environment.h"
#include "platform/error_messages.h"
#include "platform/process.h"
#include "platform/sim/sim_pc.h"

namespace zintrel::platform {
namespace {

constexpr std::uint32_t kCancelledByUser = 1223;

}  // namespace

bool is_process_elevated() {
  if (get_env(sim::kElevatedMarkVariable) == "1") return true;
  auto elevation = sim::read_state("elevation");
  if (!elevation.ok()) return false;
  const auto it = elevation->find("processes_start_elevated");
  return it != elevation->end() && it->is_boolean() && it->get<bool>();
}

SysResult<std::int32_t> run_elevated_and_wait(const std::filesystem::path& program,
                                              const std::string& parameters) {
  auto elevation = sim::read_state("elevation");
  if (!elevation.ok()) return Fail(make_system_error(5, elevation.error()));
  const auto consent = elevation->is_object() ? elevation->find("consent") : elevation->end();
  if (consent != elevation->end() && *consent == "decline") return Fail(windows_error(kCancelledByUser));

  // The child reads its arguments back from the parameter string by the Windows rules, so a
  // quoting fault shows here as it would on Windows.
  auto child = run_child(program, parse_windows_arguments(parameters),
                         {.environment = {{sim::kElevatedMarkVariable, "1"}}});
  if (!child.ok()) return Fail(std::move(child).error());
  return child->exit_code;
}

}  // namespace zintrel::platform
