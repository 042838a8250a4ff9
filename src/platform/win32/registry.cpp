// The registry through the Reg* functions of advapi32. Names cross as UTF-16; value data is
// passed through untouched, so every type round-trips.
#include "platform/registry.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/win32/win32_support.h"

namespace zintrel::platform {
namespace {

using win32::kInvalidParameter;
using win32::to_wide;

// Longest names Windows allows, in UTF-16 units, plus the terminating NUL.
constexpr DWORD kMaxKeyNameChars = 255 + 1;
constexpr DWORD kMaxValueNameChars = 16383 + 1;
// A value that keeps growing between the size query and the read is given up on eventually.
constexpr int kQueryAttempts = 16;

// Closes its key on destruction. Move-only.
class ScopedKey {
 public:
  ScopedKey() = default;
  explicit ScopedKey(HKEY key) : key_(key) {}
  ~ScopedKey() { reset(); }
  ScopedKey(ScopedKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
  ScopedKey& operator=(ScopedKey&& other) noexcept {
    if (this != &other) {
      reset();
      key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
  }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;

  HKEY get() const { return key_; }
  HKEY* receive() {
    reset();
    return &key_;
  }

 private:
  void reset() {
    if (key_ != nullptr) ::RegCloseKey(key_);
    key_ = nullptr;
  }

  HKEY key_ = nullptr;
};

HKEY root_of(RegistryHive hive) {
  return hive == RegistryHive::local_machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

REGSAM desired_access(RegistryAccess access) {
  switch (access) {
    case RegistryAccess::read: return KEY_READ;
    case RegistryAccess::query_and_set: return KEY_QUERY_VALUE | KEY_SET_VALUE;
    case RegistryAccess::all: return KEY_ALL_ACCESS;
  }
  return KEY_READ;
}

SystemError reg_error(LSTATUS status) { return windows_error(static_cast<std::uint32_t>(status)); }

SysResult<std::wstring> wide_name(std::string_view text) {
  auto wide = to_wide(text);
  if (!wide) return Fail(windows_error(kInvalidParameter));
  return std::move(*wide);
}

// Enumerates names with RegEnumValueW or RegEnumKeyExW until ERROR_NO_MORE_ITEMS.
template <class EnumerateAt>
SysResult<std::vector<std::string>> enumerate_names(DWORD first_capacity,
                                                    EnumerateAt enumerate_at) {
  std::vector<std::string> names;
  std::wstring buffer(first_capacity, L'\0');
  for (DWORD index = 0;;) {
    DWORD length = static_cast<DWORD>(buffer.size());
    const LSTATUS status = enumerate_at(index, buffer.data(), &length);
    if (status == ERROR_NO_MORE_ITEMS) return names;
    if (status == ERROR_MORE_DATA) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (status != ERROR_SUCCESS) return Fail(reg_error(status));
    auto name = win32::from_wide(std::wstring_view(buffer.data(), length));
    if (!name) return Fail(windows_error(ERROR_INVALID_DATA));
    names.push_back(std::move(*name));
    ++index;
  }
}

class Win32RegistryKey final : public RegistryKey {
 public:
  explicit Win32RegistryKey(ScopedKey key) : key_(std::move(key)) {}

  SysResult<RegistryData> query_value(std::string_view name) override {
    auto wide = wide_name(name);
    if (!wide.ok()) return Fail(std::move(wide).error());
    DWORD type = REG_NONE;
    DWORD size = 0;
    LSTATUS status = ::RegQueryValueExW(key_.get(), wide->c_str(), nullptr, &type, nullptr, &size);
    if (status != ERROR_SUCCESS) return Fail(reg_error(status));
    RegistryData data;
    for (int attempt = 0; attempt < kQueryAttempts; ++attempt) {
      // Never a null buffer: with one, a value grown since the size query would read as empty.
      data.bytes.resize(size == 0 ? 1 : size);
      size = static_cast<DWORD>(data.bytes.size());
      status =
          ::RegQueryValueExW(key_.get(), wide->c_str(), nullptr, &type, data.bytes.data(), &size);
      if (status == ERROR_MORE_DATA) continue;
      if (status != ERROR_SUCCESS) return Fail(reg_error(status));
      data.type = type;
      data.bytes.resize(size);
      return data;
    }
    return Fail(reg_error(ERROR_MORE_DATA));
  }

  SysStatus set_value(std::string_view name, const RegistryData& data) override {
    auto wide = wide_name(name);
    if (!wide.ok()) return Fail(std::move(wide).error());
    // For text types the system looks at the UTF-16 unit after the data and, when it is NUL,
    // stores it too as a forgotten terminator. A non-NUL unit after a copy keeps that look
    // inside our buffer and the stored bytes exactly the ones given.
    std::vector<std::uint8_t> bytes = data.bytes;
    bytes.insert(bytes.end(), {0xFF, 0xFF});
    const LSTATUS status = ::RegSetValueExW(key_.get(), wide->c_str(), 0, data.type,
                                            data.bytes.empty() ? nullptr : bytes.data(),
                                            static_cast<DWORD>(data.bytes.size()));
    if (status != ERROR_SUCCESS) return Fail(reg_error(status));
    return {};
  }

  SysStatus delete_value(std::string_view name) override {
    auto wide = wide_name(name);
    if (!wide.ok()) return Fail(std::move(wide).error());
    const LSTATUS status = ::RegDeleteValueW(key_.get(), wide->c_str());
    if (status != ERROR_SUCCESS) return Fail(reg_error(status));
    return {};
  }

  SysResult<std::vector<std::string>> value_names() override {
    return enumerate_names(kMaxValueNameChars, [this](DWORD index, wchar_t* name, DWORD* length) {
      return ::RegEnumValueW(key_.get(), index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
  }

  SysResult<std::vector<std::string>> subkey_names() override {
    return enumerate_names(kMaxKeyNameChars, [this](DWORD index, wchar_t* name, DWORD* length) {
      return ::RegEnumKeyExW(key_.get(), index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
  }

  SysResult<std::vector<SysResult<std::string>>> subkey_entries() override {
    DWORD count = 0;
    LSTATUS status = ::RegQueryInfoKeyW(key_.get(), nullptr, nullptr, nullptr, &count, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) return Fail(reg_error(status));
    std::vector<SysResult<std::string>> entries;
    std::wstring buffer(kMaxKeyNameChars, L'\0');
    for (DWORD index = 0;;) {
      DWORD length = static_cast<DWORD>(buffer.size());
      status = ::RegEnumKeyExW(key_.get(), index, buffer.data(), &length, nullptr, nullptr, nullptr,
                               nullptr);
      if (status == ERROR_NO_MORE_ITEMS) return entries;
      if (status == ERROR_MORE_DATA) {
        buffer.resize(buffer.size() * 2);
        continue;
      }
      if (status != ERROR_SUCCESS) {
        // Past the count the key reported, a refused index is the end rather than an entry, so
        // that a key that refuses every index cannot hold the walk.
        if (index >= count) return entries;
        entries.emplace_back(Fail(reg_error(status)));
      } else if (auto name = win32::from_wide(std::wstring_view(buffer.data(), length))) {
        entries.emplace_back(std::move(*name));
      } else {
        entries.emplace_back(Fail(windows_error(ERROR_INVALID_DATA)));
      }
      ++index;
    }
  }

 private:
  ScopedKey key_;
};

class Win32Registry final : public Registry {
 public:
  SysResult<std::unique_ptr<RegistryKey>> open_key(RegistryHive hive, std::string_view path,
                                                   RegistryAccess access) override {
    auto wide = wide_name(path);
    if (!wide.ok()) return Fail(std::move(wide).error());
    ScopedKey key;
    const LSTATUS status =
        ::RegOpenKeyExW(root_of(hive), wide->c_str(), 0, desired_access(access), key.receive());
    if (status != ERROR_SUCCESS) return Fail(reg_error(status));
    return std::unique_ptr<RegistryKey>(std::make_unique<Win32RegistryKey>(std::move(key)));
  }

  SysResult<std::unique_ptr<RegistryKey>> create_key(RegistryHive hive,
                                                     std::string_view path) override {
    auto wide = wide_name(path);
    if (!wide.ok()) return Fail(std::move(wide).error());
    ScopedKey key;
    const LSTATUS status =
        ::RegCreateKeyExW(root_of(hive), wide->c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, key.receive(), nullptr);
    if (status != ERROR_SUCCESS) return Fail(reg_error(status));
    return std::unique_ptr<RegistryKey>(std::make_unique<Win32RegistryKey>(std::move(key)));
  }

  SysStatus delete_tree(RegistryHive hive, std::string_view path) override {
    // An empty path would empty the whole hive.
    if (path.empty()) return Fail(windows_error(kInvalidParameter));
    auto wide = wide_name(path);
    if (!wide.ok()) return Fail(std::move(wide).error());
    const LSTATUS status = ::RegDeleteTreeW(root_of(hive), wide->c_str());
    if (status != ERROR_SUCCESS) return Fail(reg_error(status));
    return {};
  }
};

}  // namespace

Registry& system_registry() {
  static Win32Registry registry;
  return registry;
}

}  // namespace zintrel::platform
