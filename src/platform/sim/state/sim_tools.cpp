#include "platform/sim/state/sim_tools.h"

#include <atomic>
#include <string>
#include <system_error>

#include "common/json.h"
#include "common/lines.h"
#include "common/utf.h"
#include "platform/files.h"
#include "platform/posix/errno_error.h"
#include "platform/process.h"
#include "platform/sim/state/sim_sensors.h"

namespace zintrel::platform::sim {
namespace fs = std::filesystem;
namespace {

// Relative to the root. nvidia-smi is not among them: the sensors state says where it is.
constexpr const char* kToolLinks[] = {
    "Windows/System32/sc.exe",
    "Windows/System32/cmd.exe",
    "Windows/System32/sfc.exe",
    "Windows/System32/dism.exe",
    "Windows/System32/defrag.exe",
    "Windows/System32/schtasks.exe",
    "Windows/System32/taskkill.exe",
    "Windows/System32/shutdown.exe",
    "Windows/System32/powercfg.exe",
    "Windows/System32/ipconfig.exe",
    "Windows/System32/WindowsPowerShell/v1.0/powershell.exe",
    "Windows/explorer.exe",
};

std::string error_text(const fs::path& path, const std::error_code& ec) {
  return "could not install the simulated tool " + path_to_utf8(path) + ": " +
         errno_error(ec.value()).text();
}

// A dangling link is replaced in one step (a new link renamed over it), so that a tool started
// meanwhile by another process finds either link, never none.
Status install_link(const fs::path& link, const fs::path& program) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(link, ec);
  if (fs::exists(status)) {
    if (!fs::is_symlink(status) || fs::exists(link, ec)) return Ok();
    static std::atomic<unsigned> counter{0};
    const fs::path temp = link.string() + "." + std::to_string(current_process_id()) + "." +
                          std::to_string(counter++) + ".tmp";
    fs::create_symlink(program, temp, ec);
    if (!ec) fs::rename(temp, link, ec);
    if (ec) {
      fs::remove(temp);
      return Fail(error_text(link, ec));
    }
    return Ok();
  }
  if (auto made = platform::create_directories(link.parent_path()); !made.ok()) {
    return Fail(made.error().text());
  }
  fs::create_symlink(program, link, ec);
  if (ec && ec != std::errc::file_exists) return Fail(error_text(link, ec));  // or another's
  return Ok();
}

// Removes the symbolic link at `link` (the tool links are ours); a file planted there stays.
void remove_link(const fs::path& link) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(link, ec))) fs::remove(link, ec);
}

}  // namespace

Status install_sim_tools(const fs::path& root) {
  auto self = current_executable_path();
  if (!self.ok()) return Fail(self.error().text());
  const fs::path program = self->parent_path() / kSimToolProgram;
  for (const char* link : kToolLinks) {
    if (auto installed = install_link(root / link, program); !installed.ok()) return installed;
  }
  const std::optional<fs::path> nvidia_smi = nvidia_smi_link(root);
  for (const fs::path& place : {nvidia_smi_in_system_folder(), nvidia_smi_under_program_files()}) {
    if (place != nvidia_smi) remove_link(root / place);
  }
  if (nvidia_smi) return install_link(root / *nvidia_smi, program);
  return Ok();
}

fs::path tool_calls_log(const fs::path& root) { return root / "state" / kToolCallsLog; }

Result<std::vector<Json>> read_tool_calls(const fs::path& root) {
  std::vector<Json> calls;
  const fs::path log = tool_calls_log(root);
  auto text = read_file(log, false);
  if (!text.ok()) {
    if (text.error().is_not_found()) return calls;
    return Fail(text.error().text());
  }
  // Each call is appended as one write ending in a line feed; text after the last line feed is
  // a call still being written, which a reader that does not take the log's lock can meet.
  const std::size_t last_feed = text->rfind('\n');
  const std::string_view whole = last_feed == std::string::npos
                                     ? std::string_view()
                                     : std::string_view(*text).substr(0, last_feed + 1);
  for (const std::string_view line : split_lines(whole)) {
    if (line.empty()) continue;
    Json call = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!call.is_object()) {
      return Fail("the simulated PC's tool-call log is damaged: " + path_to_utf8(log));
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

}  // namespace zintrel::platform::sim
