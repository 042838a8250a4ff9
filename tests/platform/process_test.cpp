/*
 * Tests the process layer by running helper programs built beside the test and checking what comes
 * back. Most cases go through run_child with echo_args_program, whose first argument picks what it
 * echoes: arguments, exit code, standard input, variables or working folder. Other cases check
 * that spawn and run_child refuse texts holding a NUL with code 87, that a missing program is not
 * found, and that exit_process_now skips destructors and exit handlers. Pure helpers that name a
 * process and word its priority class are checked by table, and on Windows a real process's image
 * and priority are read back.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/utf.h"
#include "support/test_support.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zintrel::platform {
namespace {
namespace fs = std::filesystem;
using zintrel::testing::ScopedEnv;
using zintrel::testing::sibling_program;
using zintrel::testing::TempDir;

// When the child cannot run, the failure is recorded without stopping the test, and an outcome
// with exit code -999 comes back so later checks fail visibly.
ChildOutcome run_echo(const std::vector<std::string>& arguments, const ChildOptions& options = {}) {
  auto outcome = run_child(sibling_program("echo_args_program"), arguments, options);
  EXPECT_TRUE(outcome.ok()) << (outcome.ok() ? "" : outcome.error().text());
  return outcome.ok() ? std::move(*outcome) : ChildOutcome{-999, "", ""};
}

TEST(CurrentProcessTest, KnowsItsOwnExecutable) {
  auto self = current_executable_path();
  ASSERT_TRUE(self.ok()) << self.error().text();
  EXPECT_TRUE(self->is_absolute());
  EXPECT_EQ(self->stem(), "platform_tests");
  EXPECT_TRUE(fs::is_regular_file(*self));
}

// Arguments reach the child exactly, whatever the command-line quoting has to do for them.
TEST(RunChildTest, ArgumentsRoundTrip) {
  // Blanks, empty text, quotes, runs of backslashes before a quote and at the end, and bytes above
  // 0x7F are where a single command line must quote or escape. The last two literals join into one
  // argument.
  const std::vector<std::string> arguments = {
      "plain",
      "with blank",
      "",
      "tab\there",
      "quote\"inside",
      "\"",
      "\\",
      "trailing backslash\\",
      "\\\\server\\share\\",
      "backslashes before quote\\\\\"",
      "C:\\Program Files\\Zintrel\\",
      "a\\\\b c",
      "  leading and trailing  ",
      "gr\xC3\xBC\xC3\x9F"
      "e \xE2\x82\xAC \xF0\x9F\x98\x80",
  };
  // The helper's first argument selects its mode; "args" prints each later argument on its own
  // line, so the empty argument shows as an empty line.
  std::vector<std::string> command = {"args"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const ChildOutcome outcome = run_echo(command);
  std::string expected;
  for (const auto& argument : arguments) expected += argument + "\n";
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.standard_output, expected);
  EXPECT_EQ(outcome.standard_error, "");
}

TEST(RunChildTest, ExitCodesComeBack) {
  // The codes stay within 0..255, the range a POSIX exit status keeps.
  for (const int code : {0, 1, 42, 255}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(run_echo({"exit", std::to_string(code)}).exit_code, code);
  }
}

// Far more than a pipe holds, on all three streams at once: a runner that wrote all input before
// reading, or read one output before the other, would stall here.
TEST(RunChildTest, LargeInputAndBothOutputsFlowTogether) {
  std::string input;
  // The loop stops at exactly 3u << 20 = 3,145,728 bytes. Because 7 and 256 share no factor, i * 7
  // % 256 cycles through every byte value.
  for (int i = 0; input.size() < (3u << 20); ++i) input += static_cast<char>(i * 7 % 256);
  using namespace std::string_view_literals;
  // The sv suffix keeps the embedded NUL; a plain literal appended as a char pointer would stop at
  // it.
  input += "\r\n\x1A\0end"sv;  // bytes a text-mode stream would change
  ChildOptions options;
  options.standard_input = input;
  const ChildOutcome outcome = run_echo({"stdin"}, options);
  EXPECT_EQ(outcome.exit_code, 0);
  // EXPECT_TRUE rather than EXPECT_EQ keeps a failure from printing megabytes; only the size is
  // shown.
  EXPECT_TRUE(outcome.standard_output == input) << outcome.standard_output.size() << " bytes";
  EXPECT_TRUE(outcome.standard_error == input) << outcome.standard_error.size() << " bytes";
}

TEST(RunChildTest, ChildThatIgnoresItsInputIsFine) {
  ChildOptions options;
  // The helper sends 2 MiB to a child that exits without reading it. The runner must neither stall
  // nor fail when the child's input closes early.
  options.standard_input = std::string(2u << 20, 'x');
  EXPECT_EQ(run_echo({"exit", "3"}, options).exit_code, 3);
}

TEST(RunChildTest, EnvironmentChangesApplyOnTopOfTheParents) {
  ScopedEnv kept("ZINTREL_TEST_KEPT", "parent value");
  ScopedEnv replaced("ZINTREL_TEST_REPLACED", "parent value");
  ScopedEnv removed("ZINTREL_TEST_REMOVED", "parent value");
  // std::nullopt keeps the variable out of the parent, so the child can see it only through
  // options.environment.
  ScopedEnv absent("ZINTREL_TEST_ADDED", std::nullopt);
  ChildOptions options;
  // Entries replace or add to the inherited variables, and a std::nullopt value removes one from
  // the child.
  options.environment = {
      {"ZINTREL_TEST_REPLACED", "child value"},
      {"ZINTREL_TEST_REMOVED", std::nullopt},
      {"ZINTREL_TEST_ADDED", "new = value \xC3\xA9"},
  };
  const ChildOutcome outcome = run_echo({"env", "ZINTREL_TEST_KEPT", "ZINTREL_TEST_REPLACED",
                                         "ZINTREL_TEST_REMOVED", "ZINTREL_TEST_ADDED"},
                                        options);
  EXPECT_EQ(outcome.standard_output,
            "ZINTREL_TEST_KEPT=parent value\n"
            "ZINTREL_TEST_REPLACED=child value\n"
            "ZINTREL_TEST_REMOVED unset\n"
            "ZINTREL_TEST_ADDED=new = value \xC3\xA9\n");
}

TEST(RunChildTest, VariableNamesCompareAsTheSystemComparesThem) {
  ScopedEnv variable("ZINTREL_TEST_CASE", "parent value");
  ChildOptions options;
  // Windows matches variable names without regard to case, so the lower-case entry replaces the
  // parent's variable. Elsewhere it is a second, separate variable.
  options.environment = {{"zintrel_test_case", "child value"}};
  const ChildOutcome outcome = run_echo({"env", "ZINTREL_TEST_CASE", "zintrel_test_case"}, options);
#ifdef _WIN32
  EXPECT_EQ(outcome.standard_output,
            "ZINTREL_TEST_CASE=child value\nzintrel_test_case=child value\n");
#else
  EXPECT_EQ(outcome.standard_output,
            "ZINTREL_TEST_CASE=parent value\nzintrel_test_case=child value\n");
#endif
}

TEST(RunChildTest, ClearedEnvironmentHoldsOnlyWhatIsGiven) {
  ScopedEnv inherited("ZINTREL_TEST_INHERITED", "parent value");
  ChildOptions options;
  options.clear_environment = true;
  options.environment = {{"ZINTREL_TEST_ONLY", "given"}};
  const ChildOutcome outcome =
      run_echo({"env", "ZINTREL_TEST_INHERITED", "ZINTREL_TEST_ONLY"}, options);
  EXPECT_EQ(outcome.standard_output, "ZINTREL_TEST_INHERITED unset\nZINTREL_TEST_ONLY=given\n");
}

TEST(RunChildTest, StartsInTheWorkingFolder) {
  TempDir dir;
  ChildOptions options;
  options.working_folder = dir.path();
  const ChildOutcome outcome = run_echo({"cwd"}, options);
  ASSERT_FALSE(outcome.standard_output.empty());
  // This drops the newline the helper prints after the folder. fs::equivalent compares the folders
  // as files, so a differently spelled path to the same folder still matches.
  const std::string printed = outcome.standard_output.substr(0, outcome.standard_output.size() - 1);
  EXPECT_TRUE(fs::equivalent(path_from_utf8(printed), dir.path())) << printed;
}

// The system takes NUL-terminated texts: a NUL anywhere would start a child with a shorter
// argument, variable or folder than asked. Every such request is refused before anything runs.
TEST(SpawnTest, TextsHoldingNulAreRefusedBeforeAnythingStarts) {
  TempDir dir;
  // std::string("\0") would be empty; the length 1 keeps the NUL.
  const std::string nul("\0", 1);
  struct Case {
    const char* what;
    fs::path program;
    std::vector<std::string> arguments;
    SpawnOptions options;
  };
  const fs::path echo = sibling_program("echo_args_program");
  std::vector<Case> cases;
  cases.push_back({"argument", echo, {"args", "kept" + nul + "cut"}, {}});
  cases.push_back({"lone NUL argument", echo, {"args", nul}, {}});
  cases.push_back({"variable value",
                   echo,
                   {"env", "ZINTREL_TEST_NUL"},
                   {.environment = {{"ZINTREL_TEST_NUL", "kept" + nul + "cut"}}}});
  cases.push_back({"variable name",
                   echo,
                   {"env", "ZINTREL_TEST_NUL"},
                   {.environment = {{"ZINTREL_TEST_NUL" + nul + "X", "value"}}}});
  // The NUL is spliced in at the native string type, which is wide on Windows, so the path itself
  // carries it.
  cases.push_back({"working folder",
                   echo,
                   {"cwd"},
                   {.working_folder = fs::path(dir.path().native() + fs::path::string_type(1, 0) +
                                               fs::path("cut").native())}});
  cases.push_back(
      {"program", fs::path(echo.native() + fs::path::string_type(1, 0)), {"exit", "0"}, {}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case goes through both entry points, spawn and run_child, and both must refuse with 87;
    // the message is expected word for word on every platform.
    auto spawned = ChildProcess::spawn(c.program, c.arguments, c.options);
    ASSERT_FALSE(spawned.ok());
    EXPECT_EQ(spawned.error().code, 87u);
    EXPECT_EQ(spawned.error().text(), "The parameter is incorrect. (os error 87)");
    auto run = run_child(
        c.program, c.arguments,
        {.environment = c.options.environment, .working_folder = c.options.working_folder});
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error().code, 87u);
  }
}

TEST(RunChildTest, MissingProgramIsNotFound) {
  TempDir dir;
  // A name in a fresh temporary folder cannot exist, and code 2 and is_not_found() must agree.
  auto outcome = run_child(dir / "no_such_program", {"args"});
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().code, 2u);
  EXPECT_TRUE(outcome.error().is_not_found());
}

TEST(RunChildTest, ChildEndedBySignalCountsAsMinusTheSignal) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no signals: a crashed child ends with the exception code";
#endif
  // A null write ends the child by SIGSEGV, signal 11, so the exit code is -11. run_child itself
  // succeeds because the child did run.
  auto outcome = run_child(sibling_program("platform_fault_program"), {"unhandled", "segv"});
  ASSERT_TRUE(outcome.ok()) << outcome.error().text();
  EXPECT_EQ(outcome->exit_code, -11);
}

TEST(ExitProcessNowTest, EndsWithTheCodeAndRunsNoDestructorsOrExitHandlers) {
  auto outcome = run_child(sibling_program("platform_fault_program"), {"unhandled", "exit-now"});
  ASSERT_TRUE(outcome.ok()) << outcome.error().text();
  EXPECT_EQ(outcome->exit_code, 7);
  // Output must stop at "before exit": neither " destructor ran" nor " exit handler ran" may
  // follow.
  EXPECT_EQ(outcome->standard_output, "before exit");
}

TEST(ForegroundProcessTest, TheNameIsTheFileNameWithEveryExactExeEndingRemoved) {
  // Only an exact lower-case ".exe" is stripped, and repeatedly: "Game.exe.exe" loses both
  // endings, but "game.exe.EXE" keeps all of them because its last ending is not exact. A trailing
  // blank stops stripping, and a name left empty gives std::nullopt.
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"C:\\Games\\Game.exe.exe", "Game"},
      {"C:\\Games\\GAME.EXE", "GAME.EXE"},
      {"C:\\Games\\Game.Exe", "Game.Exe"},
      {"C:\\Games\\game.exe.EXE", "game.exe.EXE"},
      {"C:\\Program Files\\My Game\\launcher.exe", "launcher"},
      {"C:/Tools/tool.exe", "tool"},
      {"C:\\mixed/dir\\last.exe", "last"},
      {"C:\\dir/last", "last"},
      {"plain.exe", "plain"},
      {"plain", "plain"},
      {"C:\\game.exe ", "game.exe "},
      {"C:\\Games\\.exe.exe", std::nullopt},
      {"C:\\Games\\", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(executable_display_name(path), name) << path;
}

TEST(ForegroundProcessTest, EachPriorityClassHasItsWordAndEveryOtherValueIsUnknown) {
  // 0xC000 is the below-normal and above-normal values together and reads as Unknown, so classes
  // match by exact value, not by bit.
  const std::pair<std::uint32_t, std::string_view> cases[] = {
      {0x20, "Normal"},         {0x40, "Low"},
      {0x80, "High"},           {0x100, "Realtime"},
      {0x4000, "Below normal"}, {0x8000, "Above normal"},
      {0, "Unknown"},           {0x10, "Unknown"},
      {0xC000, "Unknown"},
  };
  for (const auto& [priority_class, word] : cases) {
    EXPECT_EQ(priority_class_word(priority_class), word) << priority_class;
  }
}

#ifdef _WIN32
// Windows' own answers: this process by its image, a process that does not exist not at all.
TEST(ForegroundProcessTest, ThisProcessIsNamedByItsImageWithoutTheEnding) {
  const std::uint32_t self = current_process_id();
  EXPECT_EQ(foreground_process_info(self),
            (ForegroundProcess{"platform_tests", self,
                               std::string(priority_class_word(kNormalPriorityClass))}));
  // Process ids are multiples of four.
  EXPECT_EQ(foreground_process_info(0xFFFFFFFDu), std::nullopt);
}

// A child of the test, its priority class set through a handle of the test's own: the image is
// the program the test started, and each class reads back as its word.
TEST(ForegroundProcessTest, AChildsImageAndEachPriorityClassReadBack) {
  SpawnOptions options;
  // Piped input keeps the stdin-mode helper waiting, so the child stays alive while its priority
  // is changed and read back.
  options.streams.input = ChildStream::piped;
  const fs::path program = sibling_program("echo_args_program");
  auto child = ChildProcess::spawn(program, {"stdin"}, options);
  ASSERT_TRUE(child.ok()) << child.error().text();
  // The handle only needs the right SetPriorityClass uses; reading back goes through
  // query_process_image by id alone.
  HANDLE handle = ::OpenProcess(PROCESS_SET_INFORMATION, FALSE, child->id());
  ASSERT_NE(handle, nullptr);
  const std::pair<DWORD, std::string_view> classes[] = {
      {HIGH_PRIORITY_CLASS, "High"},
      {IDLE_PRIORITY_CLASS, "Low"},
      {BELOW_NORMAL_PRIORITY_CLASS, "Below normal"},
      {ABOVE_NORMAL_PRIORITY_CLASS, "Above normal"},
      {NORMAL_PRIORITY_CLASS, "Normal"},
  };
  for (const auto& [priority_class, word] : classes) {
    ASSERT_TRUE(::SetPriorityClass(handle, priority_class));
    const std::optional<ProcessImage> image = query_process_image(child->id());
    ASSERT_TRUE(image.has_value()) << word;
    EXPECT_TRUE(fs::equivalent(path_from_utf8(image->path), program)) << image->path;
    EXPECT_EQ(image->priority_class, priority_class);
    EXPECT_EQ(foreground_process_info(child->id()),
              (ForegroundProcess{"echo_args_program", child->id(), std::string(word)}));
  }
  ::CloseHandle(handle);
  // Closing the input lets the stdin-mode helper reach the end of its input, so wait() can return.
  child->standard_input().close();
  ASSERT_TRUE(child->wait().ok());
}
#endif

}  // namespace
}  // namespace zintrel::platform
