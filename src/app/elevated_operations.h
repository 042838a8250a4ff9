// The table of the 17 operations the elevated instance runs, wired to the subsystems that do
// the work.
#pragma once

#include <span>

#include "elevation/elevated_action.h"

namespace zintrel {

std::span<const ElevatedOperation> elevated_operation_table();

}  // namespace zintrel
