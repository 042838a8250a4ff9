/*
 * Passes exit codes wider than 8 bits from a simulated tool to its parent through a file in the
 * temporary folder named after the tool's process id. The tool calls leave_exit_code right before
 * exiting. The parent calls take_exit_code after waiting for the child, which reads and removes
 * the file.
 */
#include "platform/sim/state/sim_exit_codes.h"

#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/process.h"

namespace zintrel::platform::sim {
namespace fs = std::filesystem;
namespace {

fs::path exit_code_file(std::int64_t pid) {
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path(ec);
  // Falls back to /tmp when no temporary folder can be found, so the tool and its parent still
  // agree on one path.
  return (ec ? fs::path("/tmp") : folder) / ("zintrel-sim-exit-" + std::to_string(pid));
}

}  // namespace

void leave_exit_code(std::int32_t code) {
  // Codes 0 to 255 survive the exit status unchanged, so no file is needed.
  if (code >= 0 && code <= 255) return;
  const fs::path path = exit_code_file(current_process_id());
  // Written whole or not at all: the parent must never read half a number.
  const fs::path temp = path.string() + ".tmp";
  auto file = File::open(temp, {Access::write, Disposition::create_fresh, false});
  if (!file.ok()) return;
  const bool written = file->write_all(std::to_string(code)).ok();
  file->close();
  // When writing or renaming fails, the temporary file is removed and no code is left. The parent
  // then sees only the low 8 bits.
  if (!written || !replace_file(temp, path).ok()) (void)remove_file(temp);
}

std::int32_t take_exit_code(std::int64_t pid, std::int32_t exit_status) {
  const fs::path path = exit_code_file(pid);
  auto text = read_file(path, false);
  if (!text.ok()) return exit_status;
  (void)remove_file(path);
  std::int32_t code = 0;
  const char* end = text->data() + text->size();
  // The file must parse whole as a decimal int32; otherwise the plain status is used.
  if (std::from_chars(text->data(), end, code).ptr != end) return exit_status;
  // The low-8-bit check rejects a file that does not belong to this exit. For example, 1062 & 0xFF
  // is 38, so 1062 is returned only when the child exited with 38.
  return (code & 0xFF) == exit_status ? code : exit_status;
}

}  // namespace zintrel::platform::sim
