#include "window_host/win32/web_view_text.h"

#include <objbase.h>

#include "common/utf.h"
#include "platform/error_messages.h"

namespace zintrel::window_host::win32 {

std::wstring wide_text(std::string_view text) {
  const std::u16string utf16 = utf8_to_utf16(utf8_lossy_per_sequence(text)).value_or(u"");
  return std::wstring(utf16.begin(), utf16.end());
}

std::string utf8_text(std::wstring_view text) {
  return utf16_to_utf8_lossy(std::u16string(text.begin(), text.end()));
}

std::string take_co_string(LPWSTR text) {
  if (text == nullptr) return {};
  std::string result = utf8_text(text);
  ::CoTaskMemFree(text);
  return result;
}

std::string hresult_text(HRESULT result) {
  // A Win32 code wrapped in an HRESULT reads as that code, as the system's own tools show it.
  const auto code = HRESULT_FACILITY(result) == FACILITY_WIN32
                        ? static_cast<std::uint32_t>(HRESULT_CODE(result))
                        : static_cast<std::uint32_t>(result);
  return platform::windows_error(code).text();
}

}  // namespace zintrel::window_host::win32
