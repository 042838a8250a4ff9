/*
 * Reads, writes with verification and rolls back registry values through a platform::Registry.
 * read_registry_value opens the key for reading and queries the value once to learn its type, then
 * a second time for the data it decodes. write_registry_value_verified encodes the value and
 * writes it through create_key, releases that key, and then reads the value back through
 * read_registry_value and compares it. restore_registry_snapshot either rewrites the original
 * value through that same path or deletes the value and queries again to confirm it is gone.
 * Failures become texts for the user, built from fixed Windows codes for conditions this code
 * detects itself.
 */
#include "registry/registry_access.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/utf.h"
#include "platform/error_messages.h"

namespace zintrel {
namespace {

using platform::RegistryData;
using platform::RegistryHive;

// Windows error codes used for conditions this code finds itself rather than ones the system
// reports.
constexpr std::uint32_t kErrorInvalidData = 13;
constexpr std::uint32_t kErrorInvalidParameter = 87;
constexpr std::uint32_t kErrorBadFileType = 222;

constexpr char kUnsupportedType[] = "unsupported original registry type; the value was not changed";

// Turns a value into raw registry data, or gives nullopt when a Str cannot be converted, which the
// write then reports with code 87.
std::optional<RegistryData> encode(const RegistryValue& value) {
  RegistryData data;
  if (const auto* dword = value.as_dword()) {
    data.type = platform::kRegDword;
    // The shifts 0, 8, 16 and 24 put the low byte first: 0x12345678 is stored as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8) {
      data.bytes.push_back(static_cast<std::uint8_t>(dword->value >> shift));
    }
    return data;
  }
  // A terminating NUL is appended to the UTF-16LE bytes.
  auto bytes = utf8_to_utf16le(value.as_str()->value, NulTerminator::append);
  if (!bytes) return std::nullopt;
  data.type = platform::kRegSz;
  data.bytes = std::move(*bytes);
  return data;
}

// The second query of read_registry_value: the value must still be there, of the same type.
SysResult<RegistryData> query_again(platform::RegistryKey& key, std::string_view name,
                                    std::uint32_t expected_type) {
  // The second query uses the same open key as the first.
  auto again = key.query_value(name);
  if (!again.ok()) return again;
  // A type change between the two queries is reported as code 222, even though the query itself
  // succeeded.
  if (again->type != expected_type) return Fail(platform::windows_error(kErrorBadFileType));
  return again;
}

}  // namespace

std::optional<RegistryHive> parse_registry_hive(std::string_view text) {
  // The length check comes first, so anything other than four characters is rejected before the
  // case is folded; only ASCII letters are uppercased.
  if (text.size() != 4) return std::nullopt;
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper == "HKLM") return RegistryHive::local_machine;
  if (upper == "HKCU") return RegistryHive::current_user;
  return std::nullopt;
}

std::string_view registry_hive_name(RegistryHive hive) {
  // Every hive other than local_machine is named "HKCU".
  return hive == RegistryHive::local_machine ? "HKLM" : "HKCU";
}

Result<std::optional<RegistryValue>> read_registry_value(platform::Registry& registry,
                                                         RegistryHive hive, std::string_view path,
                                                         std::string_view name) {
  auto key = registry.open_key(hive, path, platform::RegistryAccess::read);
  if (!key.ok()) {
    // A missing key is a successful result with no value, not an error.
    if (key.error().is_not_found()) return std::optional<RegistryValue>();
    return Fail(key.error().text());
  }
  // This first query only decides the type; the data returned comes from the second query.
  auto first = (*key)->query_value(name);
  if (!first.ok()) {
    if (first.error().is_not_found()) return std::optional<RegistryValue>();
    return Fail(first.error().text());
  }
  if (first->type == platform::kRegSz) {
    auto again = query_again(**key, name, platform::kRegSz);
    if (!again.ok()) return Fail(again.error().text());
    // Lossy on purpose: a REG_SZ anyone may have written is read whatever it holds.
    return std::optional<RegistryValue>(RegistryValue::str(utf16le_to_utf8_lossy(again->bytes)));
  }
  if (first->type == platform::kRegDword) {
    auto again = query_again(**key, name, platform::kRegDword);
    if (!again.ok()) return Fail(again.error().text());
    const std::vector<std::uint8_t>& b = again->bytes;
    // A REG_DWORD whose data is not exactly 4 bytes is refused with code 13 rather than padded or
    // cut.
    if (b.size() != 4) return Fail(platform::windows_error(kErrorInvalidData).text());
    // Little-endian: the bytes 78 56 34 12 give 0x12345678, the exact reverse of encode.
    const std::uint32_t number = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) |
                                 (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
    return std::optional<RegistryValue>(RegistryValue::dword(number));
  }
  // Any other type, REG_EXPAND_SZ and REG_QWORD included, ends here with a fixed text that states
  // the value was not changed.
  return Fail(kUnsupportedType);
}

Result<std::optional<RegistryValue>> read_registry_value(RegistryHive hive, std::string_view path,
                                                         std::string_view name) {
  return read_registry_value(platform::system_registry(), hive, path, name);
}

Status write_registry_value_verified(platform::Registry& registry, RegistryHive hive,
                                     std::string_view path, std::string_view name,
                                     const RegistryValue& value) {
  // Encoding happens before any key is opened or created, so an unconvertible Str leaves the
  // registry untouched.
  const std::optional<RegistryData> data = encode(value);
  if (!data) {
    return Fail("could not write " + std::string(name) + ": " +
                platform::windows_error(kErrorInvalidParameter).text());
  }
  {
    // The written key exists only inside this block, so its object is destroyed before
    // read_registry_value opens the key again for reading.
    auto key = registry.create_key(hive, path);
    if (!key.ok()) return Fail("could not open " + std::string(path) + ": " + key.error().text());
    if (auto written = (*key)->set_value(name, *data); !written.ok()) {
      return Fail("could not write " + std::string(name) + ": " + written.error().text());
    }
  }
  // A value that vanished after the write reads back as nullopt, which the comparison below treats
  // as a mismatch.
  auto read_back = read_registry_value(registry, hive, path, name);
  if (!read_back.ok()) return Fail(std::move(read_back).error());
  // An empty optional never equals a value, so a missing value and a different value both give the
  // same verification failure.
  if (*read_back != value) {
    return Fail("registry verification failed for " + std::string(name) +
                "; the rollback snapshot was retained");
  }
  return Ok();
}

Status write_registry_value_verified(RegistryHive hive, std::string_view path,
                                     std::string_view name, const RegistryValue& value) {
  return write_registry_value_verified(platform::system_registry(), hive, path, name, value);
}

Status restore_registry_snapshot(platform::Registry& registry, const RegistrySnapshot& snapshot) {
  // The hive is checked before any registry access, so a bad snapshot touches nothing.
  const std::optional<RegistryHive> hive = parse_registry_hive(snapshot.hive);
  if (!hive) return Fail("invalid registry hive in snapshot");
  if (snapshot.original_value) {
    return write_registry_value_verified(registry, *hive, snapshot.path, snapshot.name,
                                         *snapshot.original_value);
  }
  // Opened, not created: rolling back a value that never existed must not leave a key behind.
  auto key = registry.open_key(*hive, snapshot.path, platform::RegistryAccess::query_and_set);
  if (!key.ok()) {
    if (key.error().is_not_found()) return Ok();
    return Fail("could not open rollback target: " + key.error().text());
  }
  // "Not found" from the delete is accepted, because the value being already gone is the goal.
  if (auto removed = (*key)->delete_value(snapshot.name);
      !removed.ok() && !removed.error().is_not_found()) {
    return Fail("could not remove rollback target: " + removed.error().text());
  }
  // A fresh query confirms the deletion; only "not found" counts as proof.
  auto remaining = (*key)->query_value(snapshot.name);
  if (!remaining.ok()) {
    if (remaining.error().is_not_found()) return Ok();
    return Fail("could not verify rollback target: " + remaining.error().text());
  }
  // The query succeeded, which means the value is still present after a delete that reported no
  // error.
  return Fail("registry value still exists after rollback");
}

Status restore_registry_snapshot(const RegistrySnapshot& snapshot) {
  return restore_registry_snapshot(platform::system_registry(), snapshot);
}

}  // namespace zintrel
