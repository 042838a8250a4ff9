// Seam for starting a program through the Windows consent prompt ("runas").
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/system_error.h"

namespace zintrel::platform {

// Starts `program` with administrator rights, passing `parameters` (an already quoted parameter
// string) as its command line, and waits for it without a time limit. Gives its exit code, or -1
// when the launch gave no process or its code could not be read. Fails with the system error
// when the shell refuses the launch, a declined consent prompt included (code 1223); nothing
// runs then.
[[nodiscard]] SysResult<std::int32_t> run_elevated_and_wait(const std::filesystem::path& program,
                                                            const std::string& parameters);

}  // namespace zintrel::platform
