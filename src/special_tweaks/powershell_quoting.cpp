/*
 * Doubles each of the five quote characters, walking the UTF-8 text one character at a time so
 * that multi-byte quotes are copied and doubled whole.
 */
#include "special_tweaks/powershell_quoting.h"

#include "common/utf.h"

namespace zintrel {

bool is_powershell_single_quote(char32_t code_point) {
  return code_point == U'\'' || (code_point >= U'\u2018' && code_point <= U'\u201B');
}

std::string escape_powershell_single_quotes(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size() + 2);
  std::size_t at = 0;
  while (at < text.size()) {
    const Utf8Char decoded = decode_utf8_char(text, at);
    const std::string_view bytes = text.substr(at, decoded.length);
    escaped += bytes;
    // A negative code point marks bytes that are not valid UTF-8; they are copied once and never
    // doubled.
    if (decoded.code_point >= 0 &&
        is_powershell_single_quote(static_cast<char32_t>(decoded.code_point))) {
      escaped += bytes;
    }
    at += decoded.length;
  }
  return escaped;
}

std::string powershell_literal(std::string_view text) {
  return "'" + escape_powershell_single_quotes(text) + "'";
}

}  // namespace zintrel
