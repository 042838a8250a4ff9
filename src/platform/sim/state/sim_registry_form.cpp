#include "platform/sim/state/sim_registry_form.h"

#include "common/hex.h"
#include "common/json.h"
#include "common/text.h"
#include "common/utf.h"

namespace zintrel::platform::sim::registry_form {

Json& subkey(Json& key, std::string_view name) {
  Json& subkeys = key["subkeys"];
  for (Json& child : subkeys) {
    if (equals_ignoring_ascii_case(child["name"].get_ref<const std::string&>(), name)) {
      return child;
    }
  }
  subkeys.push_back(Json{{"name", name}, {"values", Json::array()}, {"subkeys", Json::array()}});
  return subkeys.back();
}

Json& key_at(Json& hive, std::string_view path) {
  Json* key = &hive;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    key = &subkey(*key, path.substr(start, end - start));
    start = end + 1;
  }
  return *key;
}

RegistryData dword_data(std::uint32_t value) {
  return {kRegDword,
          {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
           static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}};
}

RegistryData sz_data(std::string_view text) {
  std::optional<std::vector<std::uint8_t>> bytes = utf8_to_utf16le(text, NulTerminator::append);
  // Text that is not UTF-8 is stored as the empty text: the NUL alone.
  return {kRegSz, bytes ? std::move(*bytes) : std::vector<std::uint8_t>{0, 0}};
}

Json file_value(std::string_view name, const RegistryData& data) {
  return Json{
      {"name", name}, {"type", data.type}, {"data", bytes_to_hex(data.bytes, HexCase::lower)}};
}

}  // namespace zintrel::platform::sim::registry_form
