// Data-protection seam: seals bytes so that only the signed-in user of this machine can unseal
// them again (on Windows the per-user data-protection API). The Linux build has no such store:
// there the seal leaves the bytes as they are and the caller keeps them in an owner-only file.
#pragma once

#include <string>
#include <string_view>

#include "common/system_error.h"

namespace zintrel::platform {

// The sealed form of `bytes`.
[[nodiscard]] SysResult<std::string> seal_for_user(std::string_view bytes);

// The bytes that `sealed` was made from; fails for anything that is no seal of this user's.
[[nodiscard]] SysResult<std::string> unseal_for_user(std::string_view sealed);

}  // namespace zintrel::platform
