#include "common/command_line.h"

namespace zintrel {

void append_windows_argument(std::string& out, std::string_view argument) {
  out += ' ';
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos) {
    out += argument;
    return;
  }
  out += '"';
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
}

std::string windows_parameters(const std::vector<std::string>& arguments) {
  std::string out;
  for (const auto& argument : arguments) append_windows_argument(out, argument);
  return out;
}

}  // namespace zintrel
