// UTF-8 is the program's text everywhere; UTF-16 only where Windows speaks it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zintrel {

bool is_valid_utf8(std::string_view bytes);

// Decodes UTF-8 into UTF-16; nullopt when the input is not valid UTF-8.
std::optional<std::u16string> utf8_to_utf16(std::string_view text);
// Encodes UTF-16 as UTF-8; nullopt when the input holds an unpaired surrogate.
std::optional<std::string> utf16_to_utf8(std::u16string_view text);

// Paths hold UTF-8 text on every build (wide on Windows, bytes on POSIX).
std::filesystem::path path_from_utf8(std::string_view text);
std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace zintrel
