/*
 * Tests the elevated launch path from end to end: how an ElevatedAction's flag and payload are
 * quoted into one Windows parameter string, and that parse_windows_arguments and a real child
 * process read them back unchanged. It also checks what the launcher reports for the instance's
 * exit code, a fault, a NUL inside the arguments and declined consent. The quoting checks are pure
 * functions. The launch checks run elevation_probe_program, whose elevated side appends the hex of
 * what it received to the file ZINTREL_PROBE_OUT names. Hex keeps every byte of a payload
 * comparable, whatever it holds.
 */
#include "elevation/launch_elevated.h"

#include <gtest/gtest.h>

#include <random>

#include "common/command_line.h"
#include "common/lines.h"
#include "common/utf.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/hex.h"
#include "support/test_support.h"

namespace zintrel {
namespace {
using testing::hex;
using testing::TempDir;

// Quotes are added only when an argument holds a space or a quote, or is empty. Backslashes are
// doubled only before a quote or the closing quote. So "dir with\" ends in two backslashes before
// the closing quote, while "0|\Plain\Path\" stays bare. Each string starts with a space before the
// flag.
TEST(ElevatedParametersTest, QuotesOnlyWhatNeedsItAndParsesBack) {
  struct Case {
    const char* flag;
    const char* payload;
    const char* parameters;
  };
  const Case cases[] = {
      {"--elevated-apply", "dark_mode", " --elevated-apply dark_mode"},
      {"--elevated-diskopt", "C:", " --elevated-diskopt C:"},
      {"--elevated-startup", "HKCU|Run|0|My App", " --elevated-startup \"HKCU|Run|0|My App\""},
      {"--elevated-task", "1|\\Vendor Tasks\\Update",
       " --elevated-task \"1|\\Vendor Tasks\\Update\""},
      {"--elevated-startup", "say \"hi\"", " --elevated-startup \"say \\\"hi\\\"\""},
      {"--elevated-startup", "a\\\"b", " --elevated-startup \"a\\\\\\\"b\""},
      {"--elevated-startup", "dir with\\", " --elevated-startup \"dir with\\\\\""},
      {"--elevated-task", "0|\\Plain\\Path\\", " --elevated-task 0|\\Plain\\Path\\"},
      {"--elevated-apply", "", " --elevated-apply \"\""},
  };
  for (const auto& c : cases) {
    const ElevatedAction action{c.flag, c.payload};
    EXPECT_EQ(elevated_parameters(action), c.parameters) << c.payload;
    // Whatever quoting was chosen, parsing yields exactly the flag and the payload again.
    EXPECT_EQ(parse_windows_arguments(elevated_parameters(action)),
              (std::vector<std::string>{c.flag, c.payload}))
        << c.payload;
  }
}

// Payloads of any Unicode but NUL, heavy in the characters quoting is about.
std::vector<std::string> random_payloads(std::size_t count, unsigned seed) {
  // A fixed seed gives the same payloads on every run, so a failure repeats.
  std::mt19937 random(seed);
  // Backslash and quote appear twice each, which weights the draw towards them.
  const char32_t special[] = {U'"', U'\\', U' ', U'\t', U'\\', U'"', U'\n', U'|'};
  std::vector<std::string> payloads;
  for (std::size_t n = 0; n < count; ++n) {
    std::string payload;
    // Lengths run from 0 to 11 code points, so empty payloads occur.
    const std::size_t length = random() % 12;
    for (std::size_t i = 0; i < length; ++i) {
      char32_t cp;
      // Four classes come with equal odds: a quoting-relevant character, printable ASCII from 0x20
      // to 0x7E, a code point up to 0x7FF, or any code point. The lower bound of 1 keeps NUL out.
      switch (random() % 4) {
        case 0: cp = special[random() % std::size(special)]; break;
        case 1: cp = 0x20 + random() % 0x5F; break;
        case 2: cp = 1 + random() % 0x7FF; break;
        // Surrogates are drawn again because they have no UTF-8 form of their own.
        default: do { cp = 1 + random() % 0x10FFFF;
          } while (cp >= 0xD800 && cp <= 0xDFFF);
      }
      append_utf8(cp, payload);
    }
    payloads.push_back(std::move(payload));
  }
  return payloads;
}

TEST(ElevatedParametersTest, RandomPayloadsComeBackUnchanged) {
  // The first mismatch stops the test and prints that payload in hex.
  for (const auto& payload : random_payloads(10000, 20261215)) {
    const ElevatedAction action{"--elevated-startup", payload};
    const auto parsed = parse_windows_arguments(elevated_parameters(action));
    ASSERT_EQ(parsed, (std::vector<std::string>{action.flag, payload})) << hex(payload);
  }
}

// A real child is the judge: on Windows it parses its own command line with the system's rules.
TEST(ElevatedParametersTest, RandomPayloadsReachARealChildUnchanged) {
  const auto payloads = random_payloads(10000, 42);
  // Payloads go to the child 500 at a time, so 10000 payloads take 20 runs.
  constexpr std::size_t kBatch = 500;
  for (std::size_t first = 0; first < payloads.size(); first += kBatch) {
    // The leading "hex" is not a payload; output lines are compared with the arguments from index
    // 1 on.
    std::vector<std::string> arguments = {"hex"};
    arguments.insert(arguments.end(), payloads.begin() + first,
                     payloads.begin() + std::min(first + kBatch, payloads.size()));
    auto child = platform::run_child(testing::sibling_program("echo_args_program"), arguments);
    ASSERT_TRUE(child.ok()) << child.error().text();
    const auto lines = split_lines(child->standard_output);
    // One output line is expected per payload and none for the leading argument.
    ASSERT_EQ(lines.size(), arguments.size() - 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ASSERT_EQ(lines[i], hex(arguments[i + 1]));
    }
  }
}

struct LaunchRun {
  std::string outcome;
  std::vector<std::string> received;  // one line per elevated run
};

// Runs the probe's launching side in its own environment. ZINTREL_PROBE_OUT names the file the
// elevated side appends to, the simulated PC lives under dir, and ZINTREL_SIM_ELEVATED is passed
// with no value.
LaunchRun launch(const TempDir& dir, const std::string& flag, const std::string& payload) {
  const std::string out = path_to_utf8(dir / "received.txt");
  auto child = platform::run_child(testing::sibling_program("elevation_probe_program"),
                                   {"launch", flag, payload},
                                   {.environment = {{"ZINTREL_PROBE_OUT", out},
                                                    {"ZINTREL_SIM_ROOT", path_to_utf8(dir / "pc")},
                                                    {"ZINTREL_SIM_ELEVATED", std::nullopt}}});
  EXPECT_TRUE(child.ok()) << child.error().text();
  // outcome is the launcher's printed text, either "ok" or the error, with no trailing newline.
  LaunchRun run{child.ok() ? child->standard_output : "", {}};
  auto text = platform::read_file(dir / "received.txt");
  if (text.ok()) {
    // A missing file, as when nothing ran elevated, leaves received empty.
    for (const auto line : split_lines(*text)) run.received.emplace_back(line);
  }
  return run;
}

// Each payload reaches the elevated side exactly once, byte for byte. An "exit:N" payload comes
// back as an error naming code N; the others end in "ok".
TEST(LaunchElevatedActionTest, TheInstanceGetsExactlyFlagAndPayloadAndItsCodeComesBack) {
  struct Case {
    const char* payload;
    const char* outcome;
  };
  const Case cases[] = {
      {"HKCU|Run|1|My App", "ok"},
      {"1|\\Vendor Tasks\\Update", "ok"},
      {"quote \" and \\\" inside", "ok"},
      {"", "ok"},
      {"exit:1", "the elevated action exited with code 1"},
      {"exit:101", "the elevated action exited with code 101"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const LaunchRun run = launch(dir, "--elevated-startup", c.payload);
    EXPECT_EQ(run.outcome, c.outcome) << c.payload;
    ASSERT_EQ(run.received.size(), 1u) << c.payload;
    const std::string expected = hex("--elevated-startup") + " " + hex(c.payload) + " ";
    // Only the prefix is compared, since the last word depends on whether the side ran elevated.
    EXPECT_EQ(run.received[0].substr(0, expected.size()), expected) << c.payload;
#ifndef _WIN32
    // Only the simulated PC guarantees the elevated state, so on Windows the word is not checked.
    EXPECT_EQ(run.received[0].substr(expected.size()), "elevated");
#endif
  }
}

// The parameters cross as NUL-terminated text: cut at a NUL, the instance would run another
// operation or payload than asked. Such a launch is refused and nothing starts.
TEST(LaunchElevatedActionTest, AFlagOrPayloadHoldingNulStartsNothing) {
  // launch_elevated_action_of runs in this process here, so ScopedEnv supplies the variables the
  // probe would read.
  TempDir dir;
  testing::ScopedEnv out("ZINTREL_PROBE_OUT", path_to_utf8(dir / "received.txt"));
  testing::ScopedEnv root("ZINTREL_SIM_ROOT", path_to_utf8(dir / "pc"));
  const std::string nul(1, '\0');
  // A NUL at the end of the payload, at its start, or inside the flag each gets the same refusal
  // text.
  const ElevatedAction actions[] = {
      {"--elevated-task", "0|\\Zintrel Update drift watch" + nul},
      {"--elevated-task", nul + "1|\\Other"},
      {"--elevated-apply" + nul + "x", "dark_mode"},
  };
  for (const ElevatedAction& action : actions) {
    SCOPED_TRACE(hex(action.flag) + " " + hex(action.payload));
    const Status launched =
        launch_elevated_action_of(testing::sibling_program("elevation_probe_program"), action);
    ASSERT_FALSE(launched.ok());
    EXPECT_EQ(launched.error(),
              "elevation was cancelled or failed: The parameter is incorrect. (os error 87)");
  }
  // value_or(true) counts a failed existence check as presence, so only a confirmed absence
  // passes.
  EXPECT_FALSE(platform::entry_exists(dir / "received.txt").value_or(true));
}

// An instance killed by abort is reported through its exit code: 3 on Windows, and the negated
// signal number elsewhere.
TEST(LaunchElevatedActionTest, AnInstanceEndedByAFaultGivesItsCode) {
  TempDir dir;
  const LaunchRun run = launch(dir, "--elevated-apply", "abort");
#ifdef _WIN32
  EXPECT_EQ(run.outcome, "the elevated action exited with code 3");  // abort()'s code there
#else
  EXPECT_EQ(run.outcome, "the elevated action exited with code -6");  // SIGABRT
#endif
}

#ifndef _WIN32
TEST(LaunchElevatedActionTest, DeclinedConsentStartsNothing) {
  TempDir dir;
  // The simulated PC declines the prompt as a user would; seeding keeps a state file it finds.
  ASSERT_TRUE(platform::create_directories(dir / "pc" / "state").ok());
  // This state file makes the simulated prompt decline consent. The launcher then reports the
  // cancellation text, and the probe never writes a line.
  testing::write_text(dir / "pc" / "state" / "elevation.json",
                      R"({"processes_start_elevated": false, "consent": "decline"})");
  const LaunchRun run = launch(dir, "--elevated-apply", "dark_mode");
  EXPECT_EQ(
      run.outcome,
      "elevation was cancelled or failed: The operation was canceled by the user. (os error 1223)");
  EXPECT_TRUE(run.received.empty());
}
#endif

}  // namespace
}  // namespace zintrel
