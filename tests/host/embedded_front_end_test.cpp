// The table built into the program against the front end's build output it was made from: the
// same files, decoded to the same bytes, and served as they were built. Both builds run it, so
// the cross build's table, generated natively and decoded by the cross-built decoder, is held
// to the same files as the Linux build's.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "config/embedded_assets.h"
#include "host/front_end_server.h"
#include "host/front_end_test_support.h"
#include "support/test_support.h"

namespace zintrel::host {
namespace {

namespace fs = std::filesystem;

// The front end's build output of this build tree (set by the build).
fs::path built_front_end() { return fs::path(ZINTREL_BUILT_FRONT_END); }

// Every built file by its request path ("/assets/main-….js").
std::set<std::string> built_paths() {
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(built_front_end())) {
    if (!entry.is_regular_file()) continue;
    paths.insert("/" + fs::relative(entry.path(), built_front_end()).generic_string());
  }
  return paths;
}

std::string built_bytes(const std::string& path) {
  return testing::read_text(built_front_end() / path.substr(1));
}

class BuiltFrontEndTest : public ::testing::Test {
 protected:
  AssetProvider assets_{zintrel::embedded_asset_table()};
  FrontEndSite site_{std::string(kOrigin), zintrel::content_security_policy(kOrigin),
                     zintrel::builtin_web_services()};
};

TEST_F(BuiltFrontEndTest, TheTableHoldsExactlyTheBuiltFilesAndDecodesEachToItsBytes) {
  // The file count follows the build: a chunk per page and per language, and the shell's.
  const std::set<std::string> built = built_paths();
  ASSERT_FALSE(built.empty());
  std::set<std::string> stored;
  for (const auto& [path, bytes] : assets_.list_stored_assets()) stored.emplace(path);
  EXPECT_EQ(stored, built);
  for (const std::string& path : built) {
    SCOPED_TRACE(path);
    const auto decoded = assets_.read_asset(path);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(text_of(*decoded) == built_bytes(path));
  }
}

TEST_F(BuiltFrontEndTest, TheMainPageAndTheLargestScriptAreServedAsBuilt) {
  std::string largest;
  std::uintmax_t largest_size = 0;
  std::size_t scripts = 0;
  for (const std::string& path : built_paths()) {
    if (!path.ends_with(".js")) continue;
    ++scripts;
    const std::uintmax_t size = fs::file_size(built_front_end() / path.substr(1));
    if (size > largest_size) largest = path, largest_size = size;
  }
  ASSERT_FALSE(largest.empty());

  const FrontEndResponse page = serve_front_end_request(assets_, site_, std::string(kOrigin) + "/");
  EXPECT_EQ(page.status, 200);
  // As built, with the site's service addresses in their places.
  std::string built_page = built_bytes("/index.html");
  fill_service_addresses(built_page, site_.services);
  EXPECT_TRUE(text_of(page.body) == built_page);
  EXPECT_EQ(page.header("Content-Type"), "text/html");
  // The configured policy, its scripts admitted by their digests.
  const auto policy = page.header("Content-Security-Policy");
  ASSERT_TRUE(policy.has_value());
  std::string script_src = "script-src 'self'";
  for (const CspHashSource& hash : assets_.page_csp_hashes("/index.html")) {
    script_src += " " + std::string(hash.source);
  }
  EXPECT_EQ(assets_.page_csp_hashes("/index.html").size(), scripts);
  std::string expected = site_.policy;
  expected.replace(expected.find("script-src 'self'"), 17, script_src);
  EXPECT_EQ(*policy, expected);

  const FrontEndResponse script =
      serve_front_end_request(assets_, site_, std::string(kOrigin) + largest);
  EXPECT_EQ(script.status, 200);
  EXPECT_EQ(script.body.size(), largest_size);
  EXPECT_TRUE(text_of(script.body) == built_bytes(largest)) << largest;
  EXPECT_EQ(script.header("Content-Type"), "text/javascript");
  EXPECT_FALSE(script.header("Content-Security-Policy").has_value());
}

}  // namespace
}  // namespace zintrel::host
