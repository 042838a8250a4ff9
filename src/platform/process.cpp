// The portable half of the process seam: what is built on ChildProcess alone.
#include "platform/process.h"

namespace zintrel::platform {

SysResult<ChildOutcome> run_child(const std::filesystem::path& program,
                                  const std::vector<std::string>& arguments,
                                  const ChildOptions& options) {
  SpawnOptions spawn_options;
  spawn_options.environment = options.environment;
  spawn_options.clear_environment = options.clear_environment;
  spawn_options.working_folder = options.working_folder;
  spawn_options.streams = {ChildStream::piped, ChildStream::piped, ChildStream::piped};
  auto child = ChildProcess::spawn(program, arguments, spawn_options);
  if (!child.ok()) return Fail(std::move(child).error());
  return child->communicate(options.standard_input);
}

SysResult<std::string> PipeEnd::read_to_end() {
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    auto got = read(buffer, sizeof buffer);
    if (!got.ok()) return Fail(std::move(got).error());
    if (*got == 0) return bytes;
    bytes.append(buffer, *got);
  }
}

}  // namespace zintrel::platform
