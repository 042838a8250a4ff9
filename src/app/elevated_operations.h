// The table of the 17 operations the elevated instance runs. Each feature that launches the
// instance owns its row; this lists them, with the rows whose work comes later.
#pragma once

#include <span>
#include <string_view>

#include "elevation/elevated_action.h"

namespace zintrel {

std::span<const ElevatedOperation> elevated_operation_table();

// Whether `text` is the flag of one of the table's rows, byte for byte: no trimming, no prefix
// match, case-sensitive.
bool is_elevated_operation_flag(std::string_view text);

}  // namespace zintrel
