#include "window_host/win32/web_view_text.h"

#include <objbase.h>

#include "common/utf.h"

namespace zintrel::window_host::win32 {

std::string utf8_text(std::wstring_view text) {
  return utf16_to_utf8_lossy(std::u16string(text.begin(), text.end()));
}

std::string take_co_string(LPWSTR text) {
  if (text == nullptr) return {};
  std::string result = utf8_text(text);
  ::CoTaskMemFree(text);
  return result;
}

}  // namespace zintrel::window_host::win32
