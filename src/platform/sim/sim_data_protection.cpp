// The simulated PC has no per-user key store: the seal is the bytes themselves, and the file
// that holds them is readable by its owner only.
#include "platform/data_protection.h"

namespace zintrel::platform {

SysResult<std::string> seal_for_user(std::string_view bytes) { return std::string(bytes); }

SysResult<std::string> unseal_for_user(std::string_view sealed) { return std::string(sealed); }

}  // namespace zintrel::platform
