// The process's command line as UTF-8 texts.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zintrel::platform {

// The arguments, the program's own path first. On Windows they are read from the wide command
// line (the narrow `argv` would lose characters outside the code page); elsewhere from `argv`.
// nullopt when an argument is not valid Unicode.
std::optional<std::vector<std::string>> command_line_arguments(int argc, char** argv);

}  // namespace zintrel::platform
