// Seam for purging the standby memory list: the privilege it needs and the memory-list command of
// Windows.
#pragma once

#include <cstdint>

namespace zintrel::platform {

enum class PrivilegeOutcome {
  enabled,           // the adjustment call succeeded (which does not prove the privilege is held)
  token_not_opened,  // this process's token could not be opened to adjust privileges and query
  not_defined,       // the system does not know the privilege's name
  not_adjusted,      // the adjustment call failed
};

// Enables "SeProfileSingleProcessPrivilege" in this process's token, without disabling others.
PrivilegeOutcome enable_profile_single_process_privilege();

// Asks Windows to purge the standby list (the memory-list information class with the purge
// command); gives the status Windows answers, 0 on success.
std::uint32_t purge_standby_list_now();

}  // namespace zintrel::platform
