// A hook of the POSIX process code: the exit code of a child that ended with `exit_status`, as
// the program is to see it. A POSIX exit status keeps 8 bits, while Windows' tools exit with
// codes such as 1062; the half of the Linux build that plays those tools defines the hook, so
// that their wider codes arrive whole. Called once per child, right after the wait for it.
#pragma once

#include <cstdint>

namespace zintrel::platform {

std::int32_t child_exit_code(std::int64_t pid, std::int32_t exit_status);

}  // namespace zintrel::platform
