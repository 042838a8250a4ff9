// Running one operation with administrator rights in a second instance of this executable.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace zintrel {

// One of the elevated operations: its flag and its payload text.
struct ElevatedAction {
  std::string flag;
  std::string payload;
};

// Starts this executable through the consent prompt with exactly the flag and the payload as its
// two arguments and waits for it to end, without a time limit. Exit code 0 is success; any other
// code fails with "the elevated action exited with code <code>"; a refused launch (the prompt
// declined included) fails with "elevation was cancelled or failed: " and the system error, and
// nothing runs then; so does a flag or payload holding a NUL character (code 87), which could not
// cross whole. Only the exit code crosses back.
[[nodiscard]] Status launch_elevated_action(const ElevatedAction& action);

// The same with another copy of the program as the instance (tests start the built executable
// from a test program this way).
[[nodiscard]] Status launch_elevated_action_of(const std::filesystem::path& program,
                                               const ElevatedAction& action);

// The parameter string of that launch: flag first, payload second, each quoted so that the
// standard Windows parsing gives both back unchanged.
std::string elevated_parameters(const ElevatedAction& action);

}  // namespace zintrel
