// dism.exe, as the system repair runs it: "/English /Online /Cleanup-Image" and one of
// /CheckHealth, /ScanHealth, /RestoreHealth or /StartComponentCleanup. It prints UTF-8, its
// progress bar redrawn after a carriage return, and ends with the phrase of the verdict the
// settings give the step; an unrepairable RestoreHealth fails as Windows' does when no source
// files are found.
#include <array>
#include <string>

#include "common/json.h"
#include "maintenance_tools.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

constexpr std::int32_t kSourceFilesNotFound = static_cast<std::int32_t>(0x800F081F);
constexpr std::array<std::string_view, 4> kSteps = {"/CheckHealth", "/ScanHealth", "/RestoreHealth",
                                                    "/StartComponentCleanup"};

// "[=====      25.0%      ] " as DISM draws it, 58 characters between the brackets.
std::string progress_bar(std::uint32_t percent) {
  constexpr std::size_t kWidth = 58;
  std::string bar(percent * kWidth / 100, '=');
  bar.resize(kWidth, ' ');
  const std::string label = std::to_string(percent) + ".0%";
  bar.replace((kWidth - label.size()) / 2, label.size(), label);
  return "[" + bar + "] ";
}

std::string verdict_line(std::string_view step, std::string_view verdict) {
  const bool restore = step == "/RestoreHealth";
  if (verdict == "healthy") return "No component store corruption detected.\r\n";
  if (verdict == "repairable") return "The component store is repairable.\r\n";
  if (verdict == "repaired") {
    return restore ? "The restore operation completed successfully.\r\n"
                   : "The component store corruption was repaired.\r\n";
  }
  if (verdict == "unrepairable" && !restore) return "The component store cannot be repaired.\r\n";
  return "";
}

std::optional<int> run_dism(const ToolCall& call) {
  const std::vector<std::string>& a = call.arguments;
  if (a.size() != 4 || a[0] != "/English" || a[1] != "/Online" || a[2] != "/Cleanup-Image") {
    return std::nullopt;
  }
  const std::string_view step = a[3];
  if (std::find(kSteps.begin(), kSteps.end(), step) == kSteps.end()) return std::nullopt;
  const Json settings = maintenance_settings(call);
  const std::string verdict = tool_setting(settings, "dism", step.substr(1), "healthy");
  print_now(
      "\r\nDeployment Image Servicing and Management tool\r\nVersion: 10.0.22621.2792\r\n"
      "\r\nImage Version: 10.0.22631.2861\r\n\r\n");
  // CheckHealth only reads a flag and draws no bar.
  if (step != "/CheckHealth") {
    const std::uint32_t steps = progress_steps(settings);
    for (std::uint32_t i = 1; i <= steps; ++i) {
      print_later(settings, progress_bar(i * 100 / steps) + (i == steps ? "\r\n" : "\r"));
    }
  }
  if (step == "/RestoreHealth" && verdict == "unrepairable") {
    print_now(
        "\r\nError: 0x800f081f\r\n\r\nThe source files could not be found.\r\n"
        "Use the \"Source\" option to specify the location of the files that are required "
        "to restore the feature.\r\n\r\n"
        "The DISM log file can be found at C:\\Windows\\Logs\\DISM\\dism.log\r\n");
    return kSourceFilesNotFound;
  }
  print_now(verdict_line(step, verdict) + "The operation completed successfully.\r\n");
  return 0;
}

constexpr Handler kDismHandlers[] = {run_dism};

}  // namespace

std::span<const Handler> dism_handlers() { return kDismHandlers; }

}  // namespace zintrel::sim_tool
