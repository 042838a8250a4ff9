// The processor power settings that the boost and core-parking tweaks change and that their
// snapshots may therefore name (lower case, with hyphens, without braces). The power-setting
// table's processor rows sit in the same subgroup.
#pragma once

#include <string_view>

namespace zintrel {

inline constexpr std::string_view kProcessorSubgroup = "54533251-82be-4824-96c1-47b60b740d00";
inline constexpr std::string_view kBoostModeSetting = "be337238-0d82-4146-a960-4f3749d470c7";
inline constexpr std::string_view kMinimumStateSetting = "893dee8e-2bef-41e0-89c6-b55d0929964c";
inline constexpr std::string_view kCoreParkingSetting = "0cc5b647-c1df-4637-891a-dec35c318583";

}  // namespace zintrel
