// The Windows installer seam under the updater: the verified setup program starts from a
// private folder of its own and the program ends with exit code 0; a setup that cannot start
// is the call's answer, and the program runs on.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/utf.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/test_support.h"

namespace zintrel {
namespace {

using testing::sibling_program;

TEST(InstallerTest, TheVerifiedSetupStartsFromItsOwnFolderAndTheProgramEnds) {
  testing::TempDir dir;
  const std::filesystem::path report = dir / "report.txt";
  testing::ScopedEnv variable("ZINTREL_TEST_SETUP_REPORT", path_to_utf8(report));
  const std::filesystem::path setup = sibling_program("test_setup_program");

  auto run = platform::run_child(sibling_program("updater_install_program"), {path_to_utf8(setup)});
  ASSERT_TRUE(run.ok()) << run.error().text();
  EXPECT_EQ(run->exit_code, 0) << run->standard_output;

  // The setup runs on by itself; wait for its report.
  for (int i = 0; i < 200 && !std::filesystem::exists(report); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(std::filesystem::exists(report));
  const std::string lines = testing::read_text(report);
  const std::string started = lines.substr(0, lines.find('\n'));
  EXPECT_EQ(lines.substr(started.size()), "\n/passive\n");
  const std::filesystem::path file = path_from_utf8(started);
  EXPECT_EQ(file.filename(), "zintrel-setup.exe");
  EXPECT_TRUE(file.parent_path().filename().string().starts_with("zintrel-update-"));
  auto temp = platform::temp_folder();
  ASSERT_TRUE(temp.ok());
  EXPECT_EQ(platform::final_path(file.parent_path().parent_path())->string(),
            platform::final_path(*temp)->string());
  EXPECT_EQ(testing::read_text(report.string() + ".bytes"), testing::read_text(setup));
}

TEST(InstallerTest, ASetupThatCannotStartIsTheAnswerAndTheProgramRunsOn) {
  testing::TempDir dir;
  const std::filesystem::path broken = dir / "broken.exe";
  testing::write_text(broken, std::string("MZ") + std::string(64, '\x01'));

  auto run =
      platform::run_child(sibling_program("updater_install_program"), {path_to_utf8(broken)});
  ASSERT_TRUE(run.ok()) << run.error().text();
  EXPECT_EQ(run->exit_code, 3);
  EXPECT_NE(run->standard_output.find("(os error "), std::string::npos) << run->standard_output;
}

}  // namespace
}  // namespace zintrel
