/*
 * Checks how the runner turns a tool name into a program path in the system or Windows folder, how
 * it builds the command line, working folder and environment, how it judges the Windows folder
 * report, and where it finds nvidia-smi. A fake registry with one key stands in for
 * ProgramFilesDir, and PlacedFile puts a file in the system folder for one test and removes it
 * again. Expected paths come from the fixture's folder(), so the same checks hold on Windows and
 * on the simulated PC.
 */
#include "system_tools/system_tool.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/utf.h"
#include "platform/error_messages.h"
#include "platform/files.h"
#include "registry/registry_access.h"
#include "support/test_support.h"
#include "system_tools/powershell.h"
#include "system_tools/system_tools_fixture.h"

namespace zintrel {
namespace {
namespace fs = std::filesystem;

// The key whose ProgramFilesDir value locates the Program Files folder for nvidia-smi.
constexpr char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// Turns a path or an error into one string, so both kinds of outcome compare with a single
// EXPECT_EQ.
std::string text_of(const Result<fs::path>& result) {
  return result.ok() ? path_to_utf8(*result) : result.error();
}

TEST_F(SystemToolsTest, OnlyTheKnownNamesAreTools) {
  // Names match exactly: different case, a leading blank and the empty name are refused, and .exe
  // is accepted only for sfc, dism and explorer, while plain "explorer" is refused.
  for (const char* name : {"Powershell", "sc.exe", "CMD", "cmd.exe", "powershell.exe", "explorer",
                           "nvidia-smi.exe", "", " sc"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(text_of(resolve_system_tool(name)), "Unsupported system tool");
    auto command = system_tool_command(name, {});
    ASSERT_FALSE(command.ok());
    EXPECT_EQ(command.error(), "Unsupported system tool");
  }

  const fs::path system = folder(true);
  const fs::path windows = folder(false);
  // All tools live in the system folder except PowerShell in its own subfolder and explorer.exe in
  // the Windows folder.
  const std::pair<const char*, fs::path> tools[] = {
      {"sc", system / "sc.exe"},
      {"cmd", system / "cmd.exe"},
      {"sfc", system / "sfc.exe"},
      {"sfc.exe", system / "sfc.exe"},
      {"dism", system / "dism.exe"},
      {"dism.exe", system / "dism.exe"},
      {"defrag", system / "defrag.exe"},
      {"schtasks", system / "schtasks.exe"},
      {"taskkill", system / "taskkill.exe"},
      {"shutdown", system / "shutdown.exe"},
      {"powercfg", system / "powercfg.exe"},
      {"ipconfig", system / "ipconfig.exe"},
      {"powershell", system / "WindowsPowerShell" / "v1.0" / "powershell.exe"},
      {"explorer.exe", windows / "explorer.exe"},
  };
  for (const auto& [name, expected] : tools) {
    SCOPED_TRACE(name);
    EXPECT_EQ(text_of(resolve_system_tool(name)), path_to_utf8(expected));
#ifndef _WIN32
    // The simulated PC has each tool where the runner looks for it.
    EXPECT_TRUE(fs::exists(expected));
#endif
  }
}

TEST_F(SystemToolsTest, SystemFolderIsInTheWindowsFolder) {
  const fs::path system = folder(true);
  const fs::path windows = folder(false);
  EXPECT_TRUE(windows.is_absolute());
  // The system folder must be a direct child of the Windows folder.
  EXPECT_EQ(path_to_utf8(system.parent_path()), path_to_utf8(windows));
#ifndef _WIN32
  EXPECT_EQ(path_to_utf8(windows), path_to_utf8(sim_root() / "Windows"));
#endif
}

TEST(CheckedWindowsDirectoryTest, TakesOnlyAnAbsoluteFolderThatFitTheBuffer) {
  const fs::path absolute = fs::temp_directory_path();
  // Builds a successful report of a length and a folder.
  auto report = [](std::uint32_t length, fs::path folder) {
    return SysResult<platform::WindowsFolderReport>(
        platform::WindowsFolderReport{length, std::move(folder)});
  };
  struct Case {
    SysResult<platform::WindowsFolderReport> report;
    std::string expected;
  };
  // An OS error passes through with its code appended; a length of 32768 or more is too long while
  // 32767 is taken; a relative folder or a length of 0 is refused, and on Windows so are
  // "\\Windows" and "C:Windows", which have no drive or no root.
  const Case cases[] = {
      {Fail(make_system_error(5, "Access is denied.")), "Access is denied. (os error 5)"},
      {report(32768, {}), "Windows directory path is too long"},
      {report(40000, {}), "Windows directory path is too long"},
      {report(32767, absolute), path_to_utf8(absolute)},
      {report(7, "Windows"), "Windows returned a relative system directory"},
      {report(0, {}), "Windows returned a relative system directory"},
#ifdef _WIN32
      {report(8, "\\Windows"), "Windows returned a relative system directory"},
      {report(9, "C:Windows"), "Windows returned a relative system directory"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(text_of(checked_windows_directory(c.report)), c.expected);
  }
}

TEST_F(SystemToolsTest, CommandsAddSlashDForCmdAndNothingElse) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> expected;
  };
  // cmd gets /D in front even with no arguments, and other tools get their arguments unchanged.
  const Case cases[] = {
      {"cmd", {}, {"/D"}},
      {"cmd", {"/C", "echo", "hi"}, {"/D", "/C", "echo", "hi"}},
      {"sc", {"query", "WSearch"}, {"query", "WSearch"}},
      {"powershell",
       powershell_arguments("Get-Date"),
       {"-NoProfile", "-NonInteractive", "-Command", "Get-Date"}},
  };
  const fs::path system = folder(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto command = system_tool_command(c.name, c.arguments);
    ASSERT_TRUE(command.ok()) << command.error();
    EXPECT_EQ(command->arguments, c.expected);
    // The command's program is the same path resolve_system_tool gives, and every tool works in
    // the system folder.
    EXPECT_EQ(path_to_utf8(command->program), text_of(resolve_system_tool(c.name)));
    EXPECT_EQ(path_to_utf8(command->working_folder), path_to_utf8(system));
  }
}

// PowerShell's own module folder; other tools keep what the program has. (The children's view
// of the environment is checked with the runners.)
TEST_F(SystemToolsTest, OnlyPowerShellGetsItsModulePath) {
  const std::string modules = path_to_utf8(folder(true) / "WindowsPowerShell" / "v1.0" / "Modules");
  for (const char* name : {"powershell", "cmd", "sc"}) {
    SCOPED_TRACE(name);
    auto command = system_tool_command(name, {});
    ASSERT_TRUE(command.ok()) << command.error();
    std::optional<std::string> module_path;
    // Every PSModulePath entry is looked at, and the last one found is kept.
    for (const auto& [variable, value] : command->environment) {
      if (variable == "PSModulePath") module_path = value;
    }
    EXPECT_EQ(module_path,
              std::string(name) == "powershell" ? std::optional(modules) : std::nullopt);
  }
}

// Encodes text as REG_SZ data: each UTF-16 unit low byte first, then a two-byte terminator, so "A"
// becomes 41 00 00 00.
platform::RegistryData reg_sz(std::string_view text) {
  platform::RegistryData data{platform::kRegSz, {}};
  const std::u16string units = utf8_to_utf16(text).value();
  for (const char16_t unit : units) {
    data.bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    data.bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  data.bytes.insert(data.bytes.end(), {0, 0});
  return data;
}

// A registry with one key holding at most ProgramFilesDir; opening any other key, or this one
// when `open_error` is set, fails.
class ProgramFilesRegistry : public platform::Registry {
 public:
  // The ProgramFilesDir data; when empty, the query fails with error 2.
  std::optional<platform::RegistryData> value;
  // When set, opening the key fails with this error code.
  std::optional<std::uint32_t> open_error;

  SysResult<std::unique_ptr<platform::RegistryKey>> open_key(platform::RegistryHive hive,
                                                             std::string_view path,
                                                             platform::RegistryAccess) override {
    // Any other hive or key fails with error 2 before open_error is looked at.
    if (hive != platform::RegistryHive::local_machine || path != kCurrentVersionKey) {
      return Fail(platform::windows_error(2));
    }
    if (open_error) return Fail(platform::windows_error(*open_error));
    // The key gets its own copy of the value at the moment it is opened.
    return std::unique_ptr<platform::RegistryKey>(std::make_unique<Key>(value));
  }
  // Writes of every kind are refused with error 5.
  SysResult<std::unique_ptr<platform::RegistryKey>> create_key(platform::RegistryHive,
                                                               std::string_view) override {
    return Fail(platform::windows_error(5));
  }
  SysStatus delete_tree(platform::RegistryHive, std::string_view) override {
    return Fail(platform::windows_error(5));
  }

 private:
  class Key : public platform::RegistryKey {
   public:
    explicit Key(std::optional<platform::RegistryData> value) : value_(std::move(value)) {}
    SysResult<platform::RegistryData> query_value(std::string_view name) override {
      // Only ProgramFilesDir is answered, and only while a value is held.
      if (name != "ProgramFilesDir" || !value_) return Fail(platform::windows_error(2));
      return *value_;
    }
    SysStatus set_value(std::string_view, const platform::RegistryData&) override {
      return Fail(platform::windows_error(5));
    }
    SysStatus delete_value(std::string_view) override { return Fail(platform::windows_error(5)); }
    // The listed names follow the held value, so the key reads as empty without one.
    SysResult<std::vector<std::string>> value_names() override {
      if (!value_) return std::vector<std::string>{};
      return std::vector<std::string>{"ProgramFilesDir"};
    }
    SysResult<std::vector<std::string>> subkey_names() override {
      return std::vector<std::string>{};
    }

   private:
    std::optional<platform::RegistryData> value_;
  };
};

// A file this test puts in place and takes away again, never one that was there before.
class PlacedFile {
 public:
  // create_new refuses a file that already exists, so placed_ is true only for a file this object
  // made.
  explicit PlacedFile(fs::path path) : path_(std::move(path)) {
    auto file =
        platform::File::open(path_, {platform::Access::write, platform::Disposition::create_new});
    placed_ = file.ok();
    EXPECT_TRUE(placed_) << path_to_utf8(path_) << ": " << file.error().text();
  }
  // Only a file this object made is removed.
  ~PlacedFile() {
    if (placed_) (void)platform::remove_file(path_);
  }
  // No copies, so the file is removed once.
  PlacedFile(const PlacedFile&) = delete;
  PlacedFile& operator=(const PlacedFile&) = delete;

 private:
  fs::path path_;
  bool placed_ = false;
};

TEST_F(SystemToolsTest, NvidiaSmiIsInTheSystemFolderOrUnderProgramFiles) {
  remove_simulated_nvidia_smi();
  const fs::path in_system_folder = folder(true) / "nvidia-smi.exe";
  // A real nvidia-smi in the system folder would be found before the registry, so the registry
  // cases cannot be tested here.
  if (platform::entry_exists(in_system_folder).value_or(false)) {
    GTEST_SKIP() << "this machine has nvidia-smi in its system folder";
  }
  const fs::path program_files = fs::temp_directory_path() / "Program Files";
  const std::string expected =
      path_to_utf8(program_files / "NVIDIA Corporation" / "NVSMI" / "nvidia-smi.exe");
  struct Case {
    const char* what;
    std::optional<platform::RegistryData> value;
    std::optional<std::uint32_t> open_error;
    std::string expected;
  };
  // An absolute folder gives the NVSMI path under it; a relative folder, empty text or a number is
  // invalid; a missing value or a refused key passes its Windows error through.
  const Case cases[] = {
      {"absolute folder", reg_sz(path_to_utf8(program_files)), {}, expected},
      {"relative folder", reg_sz("Program Files"), {}, "Invalid Program Files directory"},
      {"empty text", reg_sz(""), {}, "Invalid Program Files directory"},
      {"number",
       platform::RegistryData{platform::kRegDword, {1, 0, 0, 0}},
       {},
       "Invalid Program Files directory"},
      {"missing value", std::nullopt, {}, platform::windows_error(2).text()},
      {"key refused", reg_sz(path_to_utf8(program_files)), 5u, platform::windows_error(5).text()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFilesRegistry registry;
    registry.value = c.value;
    registry.open_error = c.open_error;
    EXPECT_EQ(text_of(resolve_system_tool(registry, "nvidia-smi")), c.expected);
  }

  // Once the system folder has it, the registry is not asked at all.
  const PlacedFile placed(in_system_folder);
  ProgramFilesRegistry refusing;
  refusing.open_error = 5;
  // The registry refuses every open, yet the system folder's file is found, so the registry was
  // not asked.
  EXPECT_EQ(text_of(resolve_system_tool(refusing, "nvidia-smi")), path_to_utf8(in_system_folder));
}

TEST_F(SystemToolsTest, ProgramFilesComesFromTheSystemsRegistry) {
  remove_simulated_nvidia_smi();
  if (platform::entry_exists(folder(true) / "nvidia-smi.exe").value_or(false)) {
    GTEST_SKIP() << "this machine has nvidia-smi in its system folder";
  }
#ifdef _WIN32
  // Wine's prefix, as a Windows installation has it.
  const std::string expected = "C:\\Program Files\\NVIDIA Corporation\\NVSMI\\nvidia-smi.exe";
#else
  // On the simulated PC, ProgramFilesDir is written to its registry first, so the expected path
  // follows from that value.
  const fs::path program_files = sim_root() / "Program Files";
  ASSERT_TRUE(write_registry_value_verified(platform::RegistryHive::local_machine,
                                            kCurrentVersionKey, "ProgramFilesDir",
                                            RegistryValue::str(path_to_utf8(program_files)))
                  .ok());
  const std::string expected =
      path_to_utf8(program_files / "NVIDIA Corporation" / "NVSMI" / "nvidia-smi.exe");
#endif
  EXPECT_EQ(text_of(resolve_system_tool("nvidia-smi")), expected);
}

}  // namespace
}  // namespace zintrel
