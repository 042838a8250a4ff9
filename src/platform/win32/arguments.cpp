#include <windows.h>

#include "common/command_line.h"
#include "common/utf.h"
#include "platform/arguments.h"

namespace zintrel::platform {

// Split here by the standard rules rather than by the shell library's CommandLineToArgvW: the
// short modes then never load the shell library, which brings much of the desktop with it.
std::optional<std::vector<std::string>> command_line_arguments(int, char**) {
  const auto line = utf16_to_utf8(reinterpret_cast<const char16_t*>(::GetCommandLineW()));
  if (!line) return std::nullopt;
  // The program's name knows no escapes: it runs to the closing quote when it starts with one,
  // else to the first blank or tab.
  const std::string_view text = *line;
  const bool quoted = !text.empty() && text.front() == '"';
  const std::size_t end = quoted ? text.find('"', 1) : text.find_first_of(" \t");
  std::vector<std::string> arguments{
      std::string(quoted ? text.substr(1, end == std::string_view::npos ? end : end - 1)
                         : text.substr(0, end))};
  if (end != std::string_view::npos) {
    for (std::string& argument : parse_windows_arguments(text.substr(end + (quoted ? 1 : 0)))) {
      arguments.push_back(std::move(argument));
    }
  }
  return arguments;
}

}  // namespace zintrel::platform
