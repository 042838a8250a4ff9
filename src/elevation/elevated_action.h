// The elevated instance: the same executable started with administrator rights for exactly one
// operation, named by one of these flags and followed by one payload argument.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zintrel {

inline constexpr std::array<std::string_view, 17> kElevatedActionFlags = {
    "--elevated-task",          "--elevated-apply",         "--elevated-repair",
    "--elevated-cleanup",       "--elevated-startup",       "--elevated-diskopt",
    "--elevated-rollback",      "--elevated-gpupower",      "--elevated-apply-many",
    "--elevated-cleanup-sel",   "--elevated-memorypurge",   "--elevated-drift-watch",
    "--elevated-driverupdate",  "--elevated-securedefrag",  "--elevated-session-apply",
    "--elevated-rollback-many", "--elevated-session-rollback",
};

// Byte-for-byte comparison: no trimming, no prefix match, case-sensitive.
bool is_elevated_action_flag(std::string_view text);

// Runs the operation of `flag` with `payload` and ends the process: exit code 0 on success; on
// failure the error text and a line break on standard error and exit code 1.
[[noreturn]] void run_elevated_action(const std::string& flag, const std::string& payload);

}  // namespace zintrel
