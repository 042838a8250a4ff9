// The drift check: the mode the logon task runs (`--check-drift`), which looks for applied
// tweaks that a Windows update reverted, records what it found and ends the process.
#pragma once

namespace zintrel {

inline constexpr char kCheckDriftFlag[] = "--check-drift";

// Never returns: exit code 0 on success, 1 with the error on standard error otherwise.
[[noreturn]] void run_check_drift();

}  // namespace zintrel
