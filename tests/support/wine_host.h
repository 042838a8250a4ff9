// What a Windows suite needs to tell Wine from Windows and to read the host's own figures, which
// Wine shows on its Z: drive.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace zintrel::testing {

// Wine's ntdll exports its version; Windows' does not.
inline bool running_under_wine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A file of the host ("/proc/cpuinfo") as Wine's Z: drive shows it; nullopt when it cannot be
// read.
inline std::optional<std::string> read_host_file(const std::string& unix_path) {
  std::string windows_path = "Z:" + unix_path;
  for (char& c : windows_path) {
    if (c == '/') c = '\\';
  }
  std::ifstream in(std::filesystem::path(windows_path), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace zintrel::testing
#endif
