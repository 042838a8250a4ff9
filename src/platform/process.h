// Process seam: the running process itself and child processes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/system_error.h"

namespace zintrel::platform {

// Full path of the running executable.
[[nodiscard]] SysResult<std::filesystem::path> current_executable_path();

std::uint32_t current_process_id();

// True when the process token is elevated; false when it is not and also when the token cannot
// be opened or queried. On the simulated PC, the PC decides.
bool is_process_elevated();

// Ends the process at once with `code`, running no destructors or exit handlers.
[[noreturn]] void exit_process_now(int code);

struct ChildOptions {
  // Variables set (value) or removed (nullopt) on top of the parent's environment, unless
  // `clear_environment` starts from an empty one. Names compare as the system compares them:
  // ignoring case on Windows, exactly elsewhere.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  bool clear_environment = false;
  std::optional<std::filesystem::path> working_folder;
  std::string standard_input;  // written to the child's standard input, which is then closed
};

struct ChildOutcome {
  std::int32_t exit_code = 0;  // a child ended by a signal counts as -(signal number)
  std::string standard_output;
  std::string standard_error;
};

// Starts `program` with `arguments` (not including the program itself), without a console
// window, captures both output streams and waits for it to end.
[[nodiscard]] SysResult<ChildOutcome> run_child(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments,
                                                const ChildOptions& options = {});

}  // namespace zintrel::platform
