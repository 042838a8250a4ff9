// The portable half of the process seam: the checks every start passes on both builds, what is
// built on ChildProcess alone, the running image names read from the system-information seam's
// list of processes, and a process's name and priority as the overlay shows them.
#include "platform/process.h"

#include <string>
#include <vector>

#include "platform/nul_text.h"
#include "platform/system_info.h"

namespace zintrel::platform {
namespace {

// Both halves hand the system NUL-terminated texts, which would silently cut such a text short:
// the child would run with other arguments, variables or folder than asked.
bool request_holds_nul(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments, const SpawnOptions& options) {
  if (path_holds_nul(program)) return true;
  for (const std::string& argument : arguments) {
    if (holds_nul(argument)) return true;
  }
  for (const auto& [name, value] : options.environment) {
    if (holds_nul(name) || (value && holds_nul(*value))) return true;
  }
  return options.working_folder && path_holds_nul(*options.working_folder);
}

}  // namespace

SysResult<ChildProcess> ChildProcess::spawn(const std::filesystem::path& program,
                                            const std::vector<std::string>& arguments,
                                            const SpawnOptions& options) {
  if (request_holds_nul(program, arguments, options)) return Fail(nul_refusal());
  return start(program, arguments, options);
}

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

std::vector<std::string> running_process_image_names() {
  std::vector<std::string> names;
  for (ListedProcess& process : system_info().list_processes()) {
    if (process.image_name) names.push_back(std::move(*process.image_name));
  }
  return names;
}

std::optional<std::string> executable_display_name(std::string_view image_path) {
  const std::size_t separator = image_path.find_last_of("\\/");
  std::string_view name =
      separator == std::string_view::npos ? image_path : image_path.substr(separator + 1);
  constexpr std::string_view kExtension = ".exe";
  while (name.ends_with(kExtension)) name.remove_suffix(kExtension.size());
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

std::string_view priority_class_word(std::uint32_t priority_class) {
  switch (priority_class) {
    case kNormalPriorityClass: return "Normal";
    case kIdlePriorityClass: return "Low";
    case kHighPriorityClass: return "High";
    case kRealtimePriorityClass: return "Realtime";
    case kBelowNormalPriorityClass: return "Below normal";
    case kAboveNormalPriorityClass: return "Above normal";
    default: return "Unknown";
  }
}

std::optional<ForegroundProcess> foreground_process_info(std::uint32_t id) {
  const std::optional<ProcessImage> image = query_process_image(id);
  if (!image) return std::nullopt;
  std::optional<std::string> name = executable_display_name(image->path);
  if (!name) return std::nullopt;
  return ForegroundProcess{std::move(*name), id,
                           std::string(priority_class_word(image->priority_class))};
}

}  // namespace zintrel::platform
