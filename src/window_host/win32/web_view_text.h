// Texts across the web view's interface: its wide strings, the ones it hands over in memory the
// caller frees, and its failures in the system's words.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace zintrel::window_host::win32 {

// UTF-8 to the wide text the web view takes; invalid bytes become U+FFFD.
std::wstring wide_text(std::string_view text);

// Wide text to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8_text(std::wstring_view text);

// Takes a string the web view allocated for the caller (CoTaskMemAlloc) and frees it; null
// reads as empty.
std::string take_co_string(LPWSTR text);

// The system's message for a failed HRESULT: "<message> (os error <code>)".
std::string hresult_text(HRESULT result);

}  // namespace zintrel::window_host::win32
