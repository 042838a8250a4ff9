// The English wording of our table first: error texts then read alike on every build, on a
// localized Windows and under Wine, whose own table words things differently. The system's
// table answers for the codes ours lacks.
#include "platform/error_messages.h"

#include "platform/win32/win32_support.h"
#include "platform/windows_messages.h"

namespace zintrel::platform {
namespace {

std::optional<std::string> system_message(std::uint32_t code, DWORD language) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, code, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return std::nullopt;
  auto text = win32::from_wide(std::wstring_view(buffer, length));
  ::LocalFree(buffer);
  if (!text) return std::nullopt;
  while (!text->empty() && (text->back() == ' ' || text->back() == '\t' || text->back() == '\r' ||
                            text->back() == '\n')) {
    text->pop_back();
  }
  if (text->empty()) return std::nullopt;
  return text;
}

}  // namespace

std::string windows_error_message(std::uint32_t code) {
  if (const char* known = known_windows_error_message(code)) return known;
  if (auto english = system_message(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US))) {
    return *english;
  }
  if (auto neutral = system_message(code, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL))) {
    return *neutral;
  }
  return unknown_windows_error_message(code);
}

SystemError windows_error(std::uint32_t code) {
  return make_system_error(code, windows_error_message(code));
}

}  // namespace zintrel::platform
