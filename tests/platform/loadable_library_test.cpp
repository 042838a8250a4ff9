// The loadable-library seam against a small library built beside the test.
#include <gtest/gtest.h>

#include "platform/loadable_library.h"
#include "platform/process.h"

namespace zintrel::platform {
namespace {

// Builds the path of a file in the folder of the running test executable; value() assumes that
// path can be found.
std::filesystem::path beside_the_test(const char* name) {
  return current_executable_path().value().parent_path() / name;
}

#ifdef _WIN32
// Only the file ending differs by platform.
constexpr char kLibrary[] = "loadable_test_library.dll";
#else
constexpr char kLibrary[] = "loadable_test_library.so";
#endif

TEST(LoadableLibraryTest, FindsAFunctionAndNamesWhatIsMissing) {
  auto answer = library_symbol(beside_the_test(kLibrary), "zintrel_loadable_test_answer");
  ASSERT_TRUE(answer.ok()) << answer.error().text();
  // The symbol comes back untyped, so it is cast to the exported signature, int(), before the
  // call; the test library returns 42.
  EXPECT_EQ(reinterpret_cast<int (*)()>(*answer)(), 42);

  // A library that loads but lacks the name is expected to give 127, and one that cannot be loaded
  // 126, so the two failures stay apart.
  const auto no_symbol = library_symbol(beside_the_test(kLibrary), "zintrel_no_such_function");
  ASSERT_FALSE(no_symbol.ok());
  EXPECT_EQ(no_symbol.error().code, 127u);

  const auto no_library = library_symbol(beside_the_test("no_such_library.so"), "anything");
  ASSERT_FALSE(no_library.ok());
  EXPECT_EQ(no_library.error().code, 126u);
}

}  // namespace
}  // namespace zintrel::platform
