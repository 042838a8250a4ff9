/*
 * Builds PowerShell runs and reads their results: scripts go through system_tool_output with one
 * fixed argument list, outside text is embedded by doubling every quote character and wrapping it
 * in single quotes, and the printed JSON is walked with script_member and script_list, which
 * tolerate missing keys and lists of one.
 */
#include "system_tools/powershell.h"

#include "common/text.h"
#include "common/utf.h"
#include "system_tools/system_tool.h"
#include "system_tools/tool_output.h"

namespace zintrel {

std::vector<std::string> powershell_arguments(std::string_view script) {
  return {"-NoProfile", "-NonInteractive", "-Command", std::string(script)};
}

Result<ToolOutput> run_powershell_script(std::string_view script) {
  return system_tool_output("powershell", powershell_arguments(script));
}

std::string powershell_text(std::string_view bytes) {
  return std::string(trim_ascii_whitespace(decode_tool_output(bytes)));
}

bool is_powershell_single_quote(char32_t code_point) {
  return code_point == U'\'' || (code_point >= U'\u2018' && code_point <= U'\u201B');
}

// Copies the text one UTF-8 sequence at a time and writes a quote sequence twice, byte for byte,
// so "it’s" becomes "it’’s"; a sequence with a negative code point is copied once and never
// doubled.
std::string escape_powershell_single_quotes(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size() + 2);
  std::size_t at = 0;
  while (at < text.size()) {
    const Utf8Char decoded = decode_utf8_char(text, at);
    const std::string_view bytes = text.substr(at, decoded.length);
    escaped += bytes;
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

const JsonValue* script_member(const JsonValue& object, std::string_view key) {
  if (object.kind() != JsonKind::object) return nullptr;
  for (const JsonMember& member : object.members()) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

// A lone object becomes a one-element list, because PowerShell prints a list of one as the object
// itself; nullptr, JSON null and any other kind give an empty list.
std::vector<const JsonValue*> script_list(const JsonValue* value) {
  std::vector<const JsonValue*> items;
  if (value == nullptr) return items;
  if (value->kind() == JsonKind::object) items.push_back(value);
  if (value->kind() == JsonKind::array) {
    for (const JsonValue& item : value->items()) items.push_back(&item);
  }
  return items;
}

}  // namespace zintrel
