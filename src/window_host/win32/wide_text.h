// The crossing between the program's UTF-8 and the UTF-16 that the W functions of Windows take.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/utf.h"

namespace zintrel::window_host::win32 {

// Text that is only shown (titles, labels, messages): what is not valid UTF-8 shows as U+FFFD,
// so the crossing never fails.
inline std::wstring shown_text(std::string_view text) {
  const std::optional<std::u16string> utf16 = utf8_to_utf16(utf8_lossy_per_sequence(text));
  if (!utf16) return {};
  return std::wstring(utf16->begin(), utf16->end());
}

// Text the system acts on (a URL); nullopt when it is not valid UTF-8.
inline std::optional<std::wstring> exact_wide_text(std::string_view text) {
  const std::optional<std::u16string> utf16 = utf8_to_utf16(text);
  if (!utf16) return std::nullopt;
  return std::wstring(utf16->begin(), utf16->end());
}

}  // namespace zintrel::window_host::win32
