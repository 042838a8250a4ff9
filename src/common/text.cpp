/*
 * ASCII-only text helpers. Case folding touches only A to Z, so bytes of 0x80 and up, including
 * every byte of a UTF-8 sequence, pass through unchanged.
 */
#include "common/text.h"

#include <charconv>

namespace zintrel {

char ascii_to_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_to_lower(c);
  return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_to_lower(a[i]) != ascii_to_lower(b[i])) return false;
  }
  return true;
}

std::string_view trim_ascii_whitespace(std::string_view text) {
  constexpr std::string_view kWhite = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(kWhite);
  // A text that is empty or holds only white space gives an empty view rather than a substring.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kWhite);
  return text.substr(first, last - first + 1);
}

std::string escape_xml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::optional<std::uint32_t> parse_decimal_u32(std::string_view text) {
  // Only one '+' is stripped, so "++5" keeps a '+' and fails the digit check below.
  if (text.starts_with('+')) text.remove_prefix(1);
  // from_chars would take a second sign or stop early; only digits count.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Once the text is all digits, only overflow can fail: "4294967295" gives that value,
  // "4294967296" gives nullopt.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace zintrel
