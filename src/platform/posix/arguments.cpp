/*
 * Copies each command-line argument into a string, in order, and gives no list at all when any
 * argument is not valid UTF-8.
 */
#include "platform/arguments.h"
#include "common/utf.h"

namespace zintrel::platform {

std::optional<std::vector<std::string>> command_line_arguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    if (!is_valid_utf8(argv[i])) return std::nullopt;
    arguments.emplace_back(argv[i]);
  }
  return arguments;
}

}  // namespace zintrel::platform
