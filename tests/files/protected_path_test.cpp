#include "files/protected_path.h"

#include <gtest/gtest.h>

#include <string>

namespace zintrel::files {
namespace {

TEST(ProtectedPathTest, ComponentsOfWindowsPaths) {
  struct Case {
    std::string_view path;
    bool is_protected;
  };
  const Case cases[] = {
      // Every protected name, in any letter case, as a whole component anywhere.
      {"C:\\Windows\\notepad.exe", true},
      {"D:\\Windows", true},
      {"C:\\tools\\SYSTEM32\\x.dll", true},
      {"C:\\x\\SysWOW64", true},
      {"C:\\ProgramData\\App\\cache", true},
      {"C:\\PROGRAM FILES\\App\\app.exe", true},
      {"C:\\Program Files (x86)\\App\\app.exe", true},
      {"C:\\Users\\me\\AppData\\Local\\app\\EBWebView\\Default", true},
      {"C:\\Users\\me\\AppData\\Roaming\\com.oskel.zintrel-app\\audit.log", true},
      // Either separator, repeated separators, relative paths, "." and "..".
      {"C:/Windows/notepad.exe", true},
      {"C:\\Users//me\\\\windows", true},
      {"windows", true},
      {"..\\..\\Windows\\x", true},
      {"C:Windows\\x", true},  // drive-relative
      {".\\tmp\\..\\x.txt", false},
      // Only whole names: a longer or shorter name, a name with a space, an extension.
      {"C:\\WindowsApps\\x", false},
      {"C:\\Program Files Backup\\x", false},
      {"C:\\Program\\Files\\x", false},
      {"C:\\Users\\me\\windows.txt", false},
      {"C:\\Users\\me\\Documents\\photo.jpg", false},
      {"", false},
      // Prefixes: UNC and device forms, the literal `\\?\` form (which the final path of a
      // file takes) with and without a drive.
      {"\\\\server\\share\\Windows\\x", true},
      {"//server/share/Program Files/x", true},
      {"\\\\server\\Windows", false},  // the share name is part of the prefix
      {"\\\\?\\C:\\Program Files\\x", true},
      {"\\\\?\\UNC\\server\\share\\ProgramData\\x", true},
      {"\\\\?\\Volume{1234}\\Windows\\x", true},
      {"\\\\?\\C:\\Users\\me\\x.txt", false},
      {"\\\\.\\C:\\Windows\\x", true},
      // A literal path separates at backslashes only.
      {"\\\\?\\C:\\a/Windows/b", false},
      // Full Unicode lower-casing: U+212A KELVIN SIGN lower-cases to "k"; the dotted capital I
      // to "i" and U+0307, which is not "i"; a fullwidth W folds to a fullwidth w only.
      {"C:\\Users\\me\\com.os\xE2\x84\xAA"
       "el.zintrel-app\\x",
       true},
      {"C:\\W\xC4\xB0NDOWS\\x", false},
      {"C:\\\xEF\xBC\xB7indows\\x", false},
      // A component that is not valid UTF-8 is passed over; the others still count.
      {"C:\\\xFF\\x", false},
      {"C:\\\xFF\\Windows", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_protected_path(c.path), c.is_protected) << c.path;
  }
}

TEST(ProtectedPathTest, SystemPathsOfEitherBuild) {
  EXPECT_TRUE(is_protected_path(std::string("C:\\Windows")));
  EXPECT_TRUE(is_protected_path("C:\\Windows"));
  EXPECT_TRUE(is_protected_path(std::filesystem::path("/home/me/Program Files/x")));
  EXPECT_FALSE(is_protected_path(std::filesystem::path("/home/me/Programs/x")));
}

}  // namespace
}  // namespace zintrel::files
