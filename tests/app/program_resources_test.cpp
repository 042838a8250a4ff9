// The program as Windows shows it, read back from zintrel.exe the way Explorer and the loader
// read it: its version, its icon in every size and its manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/utf.h"
#include "common/version.h"
#include "config/app_config.h"
#include "support/test_support.h"

namespace zintrel {
namespace {

// The program loaded as data: its resources, none of its code.
class ProgramResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = ::LoadLibraryExW(program_.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << ::GetLastError();
  }
  void TearDown() override {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }

  // The bytes of one resource; empty when there is none.
  std::string resource(const wchar_t* type, const wchar_t* name) const {
    HRSRC found = ::FindResourceW(module_, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = ::LoadResource(module_, found);
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (bytes == nullptr) return {};
    return std::string(static_cast<const char*>(bytes), ::SizeofResource(module_, found));
  }

  const std::wstring program_ = testing::sibling_program("zintrel").wstring();
  HMODULE module_ = nullptr;
};

// One text of the English (United States), Unicode block; `key` is ASCII.
std::string version_text(const std::vector<char>& info, std::string_view key) {
  const std::wstring query = L"\\StringFileInfo\\040904B0\\" + std::wstring(key.begin(), key.end());
  void* value = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(info.data(), query.c_str(), &value, &length) || length == 0) return {};
  const std::wstring_view text(static_cast<const wchar_t*>(value));
  return utf16_to_utf8_lossy(std::u16string(text.begin(), text.end()));
}

TEST_F(ProgramResourcesTest, VersionNamesTheProductAndItsVersion) {
  const DWORD size = ::GetFileVersionInfoSizeW(program_.c_str(), nullptr);
  ASSERT_NE(size, 0u) << "no version resource";
  std::vector<char> info(size);
  ASSERT_TRUE(::GetFileVersionInfoW(program_.c_str(), 0, size, info.data()));

  const struct {
    const char* key;
    std::string_view expected;
  } texts[] = {
      {"ProductName", kProductName},
      {"FileDescription", kProductName},
      {"FileVersion", kVersion},
      {"ProductVersion", kVersion},
  };
  for (const auto& text : texts) {
    EXPECT_EQ(version_text(info, text.key), text.expected) << text.key;
  }

  // The numeric version, which Explorer's details and installers compare.
  void* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", &fixed, &length));
  const auto* numbers = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  const std::string shown = std::to_string(HIWORD(numbers->dwFileVersionMS)) + "." +
                            std::to_string(LOWORD(numbers->dwFileVersionMS)) + "." +
                            std::to_string(HIWORD(numbers->dwFileVersionLS));
  EXPECT_EQ(shown, kVersion);
  EXPECT_EQ(LOWORD(numbers->dwFileVersionLS), 0);
  EXPECT_EQ(numbers->dwProductVersionMS, numbers->dwFileVersionMS);
  EXPECT_EQ(numbers->dwProductVersionLS, numbers->dwFileVersionLS);
  EXPECT_EQ(numbers->dwFileType, static_cast<DWORD>(VFT_APP));
}

// The icon group Explorer shows for the file holds every size from 16 to 256 pixels, and each
// image decodes to an icon of its size (the 256-pixel one is PNG-compressed).
TEST_F(ProgramResourcesTest, IconHasEverySizeWindowsShows) {
#pragma pack(push, 2)
  struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
  };
  struct GroupHeader {
    WORD reserved, type, count;
  };
#pragma pack(pop)
  const std::string group = resource(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
  ASSERT_GE(group.size(), sizeof(GroupHeader)) << "no icon group 1";
  const auto* header = reinterpret_cast<const GroupHeader*>(group.data());
  ASSERT_EQ(group.size(), sizeof(GroupHeader) + header->count * sizeof(GroupEntry));
  const auto* entries = reinterpret_cast<const GroupEntry*>(header + 1);

  std::vector<int> sizes;
  for (WORD index = 0; index < header->count; ++index) {
    const GroupEntry& entry = entries[index];
    const int side = entry.width == 0 ? 256 : entry.width;
    sizes.push_back(side);
    SCOPED_TRACE(side);
    EXPECT_EQ(entry.height, entry.width);
    EXPECT_EQ(entry.bits, 32);
    std::string image = resource(RT_ICON, MAKEINTRESOURCEW(entry.id));
    ASSERT_EQ(image.size(), entry.bytes);
    HICON icon = ::CreateIconFromResourceEx(reinterpret_cast<BYTE*>(image.data()),
                                            static_cast<DWORD>(image.size()), TRUE, 0x00030000,
                                            side, side, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr) << "the image does not decode";
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP colour{};
    ::GetObjectW(info.hbmColor, sizeof(colour), &colour);
    EXPECT_EQ(colour.bmWidth, side);
    EXPECT_EQ(colour.bmHeight, side);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    ::DestroyIcon(icon);
    if (side == 256) {
      EXPECT_EQ(image.substr(1, 3), "PNG");
    }
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
}

// The manifest keeps what the program always had and tells Windows that the program scales
// each window to its monitor and knows Windows 10 and 11.
TEST_F(ProgramResourcesTest, ManifestDeclaresWhatTheProgramRelies) {
  const std::string manifest = resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
  ASSERT_FALSE(manifest.empty()) << "no manifest";
  const char* const parts[] = {
      R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
      R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
      R"(>UTF-8</activeCodePage>)",
      R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2</dpiAwareness>)",
      R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>)",
      R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",
  };
  for (const char* part : parts) EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace zintrel
