#include <windows.h>
#include <shellapi.h>

#include "common/utf.h"
#include "platform/arguments.h"

namespace zintrel::platform {

std::optional<std::vector<std::string>> command_line_arguments(int, char**) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::nullopt;
  std::vector<std::string> arguments;
  bool valid = true;
  for (int i = 0; i < count && valid; ++i) {
    auto text = utf16_to_utf8(reinterpret_cast<const char16_t*>(wide[i]));
    if (text) {
      arguments.push_back(std::move(*text));
    } else {
      valid = false;
    }
  }
  LocalFree(wide);
  if (!valid) return std::nullopt;
  return arguments;
}

}  // namespace zintrel::platform
