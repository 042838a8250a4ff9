// A drive designator as the user gives it ("c", "C:") and as the drive tools pass it on.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace zintrel {

// One ASCII letter, with or without one following ":", gives the upper-case letter and ":"
// ("c", "C", "c:" and "C:" all give "C:"). Anything else, nothing trimmed, fails with
// "invalid drive designator: " followed by the input exactly as given.
[[nodiscard]] Result<std::string> parse_drive_designator(std::string_view text);

}  // namespace zintrel
