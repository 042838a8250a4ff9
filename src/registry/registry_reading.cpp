/*
 * Converts raw registry data into text or numbers, and reads a named value from an open key
 * through those converters. Each converter checks the type and the size and gives nullopt on a
 * mismatch. read_with also turns any failed query into nullopt, so callers cannot tell a missing
 * value from one of the wrong type or size.
 */
#include "registry/registry_reading.h"

#include "common/utf.h"

namespace zintrel {

// All three string types are decoded the same way, with no further handling by type, so
// REG_EXPAND_SZ is returned unexpanded.
std::optional<std::string> registry_text(const platform::RegistryData& data) {
  if (data.type != platform::kRegSz && data.type != platform::kRegExpandSz &&
      data.type != platform::kRegMultiSz) {
    return std::nullopt;
  }
  return utf16le_to_utf8_lossy(data.bytes);
}

std::optional<std::uint32_t> registry_dword(const platform::RegistryData& data) {
  // The size is checked before the type, so a 4-byte value of any other type still reaches the
  // final nullopt.
  if (data.bytes.size() != 4) return std::nullopt;
  const auto& b = data.bytes;
  if (data.type == platform::kRegDword) {
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
  }
  if (data.type == platform::kRegDwordBigEndian) {
    // Big-endian means byte 0 is the most significant, so the bytes 00 00 01 02 give 0x102, that
    // is 258.
    return std::uint32_t{b[3]} | std::uint32_t{b[2]} << 8 | std::uint32_t{b[1]} << 16 |
           std::uint32_t{b[0]} << 24;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> registry_qword(const platform::RegistryData& data) {
  if (data.type != platform::kRegQword || data.bytes.size() != 8) return std::nullopt;
  std::uint64_t value = 0;
  // The loop runs from byte 7 down to byte 0, so byte 0 ends up lowest: the bytes 01 followed by
  // seven zeros give 1.
  for (int i = 7; i >= 0; --i) value = value << 8 | data.bytes[static_cast<std::size_t>(i)];
  return value;
}

namespace {

template <class T>
std::optional<T> read_with(platform::RegistryKey& key, std::string_view name,
                           std::optional<T> (*convert)(const platform::RegistryData&)) {
  auto data = key.query_value(name);
  // Every query failure, "not found" or otherwise, becomes nullopt, so no error text reaches the
  // caller.
  if (!data.ok()) return std::nullopt;
  return convert(*data);
}

}  // namespace

std::optional<std::string> read_registry_text(platform::RegistryKey& key, std::string_view name) {
  return read_with(key, name, registry_text);
}

std::optional<std::uint32_t> read_registry_dword(platform::RegistryKey& key,
                                                 std::string_view name) {
  return read_with(key, name, registry_dword);
}

std::optional<std::uint64_t> read_registry_qword(platform::RegistryKey& key,
                                                 std::string_view name) {
  return read_with(key, name, registry_qword);
}

}  // namespace zintrel
