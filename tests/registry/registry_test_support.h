// What the registry suites share: a key of their own to work under, raw value helpers, and on
// Linux a simulated PC of the test's own, so that no test touches the user's.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "registry/registry_value.h"
#include "support/test_support.h"

namespace zintrel {

inline void PrintTo(const RegistryValue& value, std::ostream* out) {
  if (const auto* dword = value.as_dword()) {
    *out << "Dword(" << dword->value << ")";
  } else {
    *out << "Str(\"" << value.as_str()->value << "\")";
  }
}

namespace platform {
inline void PrintTo(const RegistryData& data, std::ostream* out) {
  *out << "type " << data.type << ", " << data.bytes.size() << " bytes:";
  for (const std::uint8_t byte : data.bytes) *out << ' ' << static_cast<int>(byte);
}
}  // namespace platform

namespace testing {

inline constexpr platform::RegistryHive kTestHive = platform::RegistryHive::current_user;

// UTF-16LE bytes of `text`, as a REG_SZ holds them (add the NUL yourself).
inline std::vector<std::uint8_t> utf16le(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

inline platform::RegistryData reg_sz(std::u16string_view text) {
  return {platform::kRegSz, utf16le(std::u16string(text) + u'\0')};
}

inline platform::RegistryData reg_dword(std::uint32_t value) {
  return {platform::kRegDword,
          {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
           static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}};
}

// Each test works under HKCU\Software\ZintrelTests\<unique>, removed when it ends. On Linux the
// registry is that of a simulated PC in the test's own folder.
class RegistryTest : public ::testing::Test {
 protected:
  RegistryTest() : path_(unique_path()) {}
  ~RegistryTest() override { (void)registry().delete_tree(kTestHive, path_); }

  static platform::Registry& registry() { return platform::system_registry(); }
  const std::string& path() const { return path_; }
  std::string path(std::string_view below) const { return path_ + "\\" + std::string(below); }

  // Stores raw data under the test's key (or `key_path`), creating it.
  void put(std::string_view name, const platform::RegistryData& data) { put_at(path_, name, data); }
  void put_at(const std::string& key_path, std::string_view name,
              const platform::RegistryData& data) {
    auto key = registry().create_key(kTestHive, key_path);
    ASSERT_TRUE(key.ok()) << key.error().text();
    auto set = (*key)->set_value(name, data);
    ASSERT_TRUE(set.ok()) << set.error().text();
  }

  // The raw value, or nullopt when it or its key is missing.
  std::optional<platform::RegistryData> raw(std::string_view name) const {
    return raw_at(path_, name);
  }
  static std::optional<platform::RegistryData> raw_at(const std::string& key_path,
                                                      std::string_view name) {
    auto key = registry().open_key(kTestHive, key_path, platform::RegistryAccess::read);
    if (!key.ok()) {
      EXPECT_TRUE(key.error().is_not_found()) << key.error().text();
      return std::nullopt;
    }
    auto data = (*key)->query_value(name);
    if (!data.ok()) {
      EXPECT_TRUE(data.error().is_not_found()) << data.error().text();
      return std::nullopt;
    }
    return *data;
  }

#ifndef _WIN32
  std::filesystem::path sim_root() const { return dir_ / "pc"; }
#endif

  static bool key_exists(platform::RegistryHive hive, const std::string& key_path) {
    auto key = registry().open_key(hive, key_path, platform::RegistryAccess::read);
    if (!key.ok()) {
      EXPECT_EQ(key.error().code, 2u) << key.error().text();
    }
    return key.ok();
  }

 private:
  static std::string unique_path() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    return "Software\\ZintrelTests\\" + std::to_string(platform::current_process_id()) + "-" +
           std::to_string(random()) + "-" + std::to_string(counter++);
  }

#ifndef _WIN32
  TempDir dir_;
  ScopedEnv sim_root_{"ZINTREL_SIM_ROOT", path_to_utf8(dir_ / "pc")};
#endif
  std::string path_;
};

}  // namespace testing
}  // namespace zintrel
