// Puts one registry value of the system's registry back as a test found it, whatever the test
// did to it and however it ended: the value's type and bytes, or its absence, and a key the
// test made along the path removed with everything under it. Windows only; it speaks to the
// registry through Win32 itself, not through the seam the tests examine.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <string>
#include <vector>

namespace zintrel::testing {

class RegistryGuard {
 public:
  // `path` below `root`, backslash-separated; `name` the value ("" for the key's default).
  RegistryGuard(HKEY root, std::wstring path, std::wstring name)
      : root_(root), path_(std::move(path)), name_(std::move(name)) {
    // The first key of the path that does not exist yet: the test may make it and what is
    // below it, and all of that goes again.
    for (std::size_t end = 0; end != std::wstring::npos;) {
      end = path_.find(L'\\', end + 1);
      const std::wstring prefix = path_.substr(0, end);
      HKEY key = nullptr;
      if (::RegOpenKeyExW(root_, prefix.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        first_missing_ = prefix;
        return;
      }
      ::RegCloseKey(key);
    }
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root_, path_.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return;
    DWORD size = 0;
    if (::RegQueryValueExW(key, name_.c_str(), nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
      data_.resize(size);
      existed_ = ::RegQueryValueExW(key, name_.c_str(), nullptr, &type_, data_.data(), &size) ==
                 ERROR_SUCCESS;
      data_.resize(size);
    }
    ::RegCloseKey(key);
  }

  ~RegistryGuard() {
    if (!first_missing_.empty()) {
      ::RegDeleteTreeW(root_, first_missing_.c_str());
      ::RegDeleteKeyW(root_, first_missing_.c_str());
      return;
    }
    HKEY key = nullptr;
    if (::RegCreateKeyExW(root_, path_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                          nullptr) != ERROR_SUCCESS) {
      return;
    }
    if (existed_) {
      ::RegSetValueExW(key, name_.c_str(), 0, type_, data_.data(),
                       static_cast<DWORD>(data_.size()));
    } else {
      ::RegDeleteValueW(key, name_.c_str());
    }
    ::RegCloseKey(key);
  }

  RegistryGuard(const RegistryGuard&) = delete;
  RegistryGuard& operator=(const RegistryGuard&) = delete;

  // Writes the value as the test wants it, making the key where needed; false when Windows
  // refuses.
  bool set(DWORD type, const void* data, std::size_t size) const {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(root_, path_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                          nullptr) != ERROR_SUCCESS) {
      return false;
    }
    const bool written =
        ::RegSetValueExW(key, name_.c_str(), 0, type, static_cast<const BYTE*>(data),
                         static_cast<DWORD>(size)) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return written;
  }
  bool set_dword(DWORD value) const { return set(REG_DWORD, &value, sizeof value); }
  // A text value with its terminating NUL (REG_SZ, REG_EXPAND_SZ; a REG_MULTI_SZ text holds
  // its inner NULs and gets one more).
  bool set_text(DWORD type, const std::wstring& text) const {
    std::wstring stored = text;
    stored.push_back(L'\0');
    if (type == REG_MULTI_SZ) stored.push_back(L'\0');
    return set(type, stored.data(), stored.size() * sizeof(wchar_t));
  }
  // Removes the value (the key stays); true when it is gone.
  bool remove() const {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root_, path_.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
      return true;
    }
    const LONG status = ::RegDeleteValueW(key, name_.c_str());
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }
  // Removes the whole key; true when it is gone. Only for a key that was missing when the guard
  // was made, whose other values the guard would not put back.
  bool remove_key() const {
    if (first_missing_.empty()) return false;
    const LONG status = ::RegDeleteTreeW(root_, path_.c_str());
    ::RegDeleteKeyW(root_, path_.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }

 private:
  HKEY root_;
  std::wstring path_;
  std::wstring name_;
  std::wstring first_missing_;
  bool existed_ = false;
  DWORD type_ = REG_NONE;
  std::vector<BYTE> data_;
};

}  // namespace zintrel::testing
#endif
