// The four repair jobs and the tool runs each is made of.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace zintrel {

enum class RepairJob { check, repair, system_files, component_cleanup };

struct RepairStep {
  std::string_view name;      // "quick", "scan", "restore", "sfc", "cleanup"
  std::string_view tool;      // "dism.exe" or "sfc.exe"
  std::string_view argument;  // the tool's last argument
};

// "check", "repair", "system_files" or "component_cleanup".
std::string_view repair_job_word(RepairJob job);

// The job named by exactly one of the four words (case counts, nothing trimmed); any other
// text fails with "unknown repair job: " followed by the text.
[[nodiscard]] Result<RepairJob> parse_repair_job(std::string_view text);

// The job's steps in the order they run: check = quick (DISM CheckHealth), scan (ScanHealth);
// repair = restore (RestoreHealth), sfc; system_files = sfc; component_cleanup = cleanup
// (StartComponentCleanup).
std::span<const RepairStep> repair_steps(RepairJob job);

// The step's tool arguments: DISM gets "/English", "/Online", "/Cleanup-Image" before its own,
// SFC its own alone.
std::vector<std::string> repair_step_arguments(const RepairStep& step);

bool is_dism_step(const RepairStep& step);

}  // namespace zintrel
