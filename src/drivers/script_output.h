// Reading the one compact JSON value a driver or Windows Update script prints: only the keys the
// program knows are looked at, and a list may come as an array or as a single object (as
// PowerShell prints a list of one).
#pragma once

#include <string_view>
#include <vector>

#include "common/json_read.h"

namespace zintrel {

// The first member named `key`, or nullptr when absent or when `object` is not an object.
const JsonValue* script_member(const JsonValue& object, std::string_view key);

// The elements of an array, the value itself when it is an object, else none.
std::vector<const JsonValue*> script_list(const JsonValue* value);

}  // namespace zintrel
