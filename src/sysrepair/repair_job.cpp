/*
 * Maps each repair job to a fixed table of tool steps and to its word. The enum's order matches
 * kJobWords, so the word lookup indexes the table and parsing gives the matching position back as
 * the enum. Step arguments are built per step, with DISM steps recognised by their tool name.
 */
#include "sysrepair/repair_job.h"

#include <array>

namespace zintrel {
namespace {

constexpr char kDism[] = "dism.exe";
constexpr char kSfc[] = "sfc.exe";

constexpr std::array kCheckSteps{RepairStep{"quick", kDism, "/CheckHealth"},
                                 RepairStep{"scan", kDism, "/ScanHealth"}};
constexpr std::array kRepairSteps{RepairStep{"restore", kDism, "/RestoreHealth"},
                                  RepairStep{"sfc", kSfc, "/scannow"}};
constexpr std::array kSystemFilesSteps{RepairStep{"sfc", kSfc, "/scannow"}};
constexpr std::array kCleanupSteps{RepairStep{"cleanup", kDism, "/StartComponentCleanup"}};

// Indexed by RepairJob's value, so the order must follow the enum's declaration.
constexpr std::array<std::string_view, 4> kJobWords = {"check", "repair", "system_files",
                                                       "component_cleanup"};

}  // namespace

std::string_view repair_job_word(RepairJob job) { return kJobWords[static_cast<std::size_t>(job)]; }

Result<RepairJob> parse_repair_job(std::string_view text) {
  for (std::size_t i = 0; i < kJobWords.size(); ++i) {
    if (kJobWords[i] == text) return static_cast<RepairJob>(i);
  }
  return Fail("unknown repair job: " + std::string(text));
}

std::span<const RepairStep> repair_steps(RepairJob job) {
  switch (job) {
    case RepairJob::check: return kCheckSteps;
    case RepairJob::repair: return kRepairSteps;
    case RepairJob::system_files: return kSystemFilesSteps;
    case RepairJob::component_cleanup: break;
  }
  // component_cleanup leaves the switch with break to reach this return.
  return kCleanupSteps;
}

std::vector<std::string> repair_step_arguments(const RepairStep& step) {
  if (!is_dism_step(step)) return {std::string(step.argument)};
  return {"/English", "/Online", "/Cleanup-Image", std::string(step.argument)};
}

bool is_dism_step(const RepairStep& step) { return step.tool == kDism; }

}  // namespace zintrel
