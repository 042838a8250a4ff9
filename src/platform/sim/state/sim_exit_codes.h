// Windows exit codes are 32 bits, a POSIX exit status keeps 8, and Windows' tools exit with codes
// such as 1062. A simulated tool whose code does not fit leaves the whole code in a file named
// after its process id in the temporary folder before it exits with the code's low 8 bits; the
// parent, once it has waited for the child, takes the code back, so that the program sees the
// code Windows would give.
#pragma once

#include <cstdint>

namespace zintrel::platform::sim {

// In the tool, right before it exits with `code`; nothing is left for a code from 0 to 255.
void leave_exit_code(std::int32_t code);

// In the parent, after the child `pid` exited with `exit_status`: the code it left whose low 8
// bits are `exit_status`, else `exit_status`. A code left behind is removed either way.
std::int32_t take_exit_code(std::int64_t pid, std::int32_t exit_status);

}  // namespace zintrel::platform::sim
