// Opening URLs and starting the program anew. Nothing here opens a real address: under Wine
// that would start the machine's own browser.
#include "window_host/win32/shell_actions.h"
#include "window_host/bridge/desktop_app.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zintrel::window_host::win32 {
namespace {

TEST(OpenUrlTest, NamesTheAddressAndTheSystemsReasonWhenNothingOpensIt) {
  // Wine, like Windows, has no program for a scheme nobody registered.
  const Status opened = open_url("zintrel-unregistered-scheme:nothing");
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().rfind("failed to open zintrel-unregistered-scheme:nothing: ", 0), 0u)
      << opened.error();
  EXPECT_NE(opened.error().find("(os error "), std::string::npos) << opened.error();
}

TEST(OpenUrlTest, RefusesAnAddressThatIsNotUtf8) {
  const Status opened = open_url("https://example.invalid/\xFF");
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(),
            "failed to open https://example.invalid/\xFF: the address is not valid UTF-8");
}

TEST(StartAnewTest, EndsThisProgramOnlyOnceTheNewOneStarted) {
  std::vector<int> exits;
  const auto exit = [&](int code) { exits.push_back(code); };

  // hostname.exe ends at once and leaves nothing behind.
  wchar_t system[MAX_PATH] = L"";
  ASSERT_NE(::GetSystemDirectoryW(system, MAX_PATH), 0u);
  EXPECT_TRUE(start_anew(std::filesystem::path(system) / L"hostname.exe", exit).ok());
  EXPECT_EQ(exits, std::vector<int>{0});

  exits.clear();
  const Status missing = start_anew(std::filesystem::path(system) / L"no-such-program.exe", exit);
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("(os error 2)"), std::string::npos) << missing.error();
  EXPECT_TRUE(exits.empty());
}

}  // namespace
}  // namespace zintrel::window_host::win32
