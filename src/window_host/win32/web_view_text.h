// Texts the web view hands back: its wide strings, and the ones in memory the caller frees. (Texts
// to it cross through wide_text.h, its failures read through system_text.h.)
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace zintrel::window_host::win32 {

// Wide text to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8_text(std::wstring_view text);

// Takes a string the web view allocated for the caller (CoTaskMemAlloc) and frees it; null
// reads as empty.
std::string take_co_string(LPWSTR text);

}  // namespace zintrel::window_host::win32
