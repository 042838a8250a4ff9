// Elevation on the simulated PC: the consent prompt accepts or declines as the PC's "elevation"
// state says, and an accepted one starts the program with the elevated mark that
// is_process_elevated (sim_process.cpp) looks for, listed as one of the PC's processes.
#include "common/command_line.h"
#include "platform/elevation.h"
#include "platform/error_messages.h"
#include "platform/process.h"
#include "platform/sim/sim_error_codes.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_system_info.h"

namespace zintrel::platform {
namespace {

using sim_error::kCancelled;

}  // namespace

SysResult<std::int32_t> run_elevated_and_wait(const std::filesystem::path& program,
                                              const std::string& parameters) {
  auto elevation = sim::read_state(sim::kElevationState);
  if (!elevation.ok()) return Fail(make_system_error(5, elevation.error()));
  const auto consent = elevation->is_object() ? elevation->find("consent") : elevation->end();
  if (consent != elevation->end() && *consent == "decline") return Fail(windows_error(kCancelled));

  // The child reads its arguments back from the parameter string by the Windows rules, so a
  // quoting fault shows here as it would on Windows.
  auto child = ChildProcess::spawn(
      program, parse_windows_arguments(parameters),
      {.environment = {{sim::kElevatedMarkVariable, "1"}},
       .streams = {ChildStream::empty, ChildStream::empty, ChildStream::empty}});
  if (!child.ok()) return Fail(std::move(child).error());
  // Listed among the PC's processes while it runs, as Windows would list it.
  if (const auto start = sim::live_process_start_time(child->id())) {
    (void)sim::record_own_process(child->id(), *start);
  }
  return child->wait();
}

}  // namespace zintrel::platform
