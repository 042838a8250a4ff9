// The system profile: its tables on their own, and on the simulated PC through the dispatcher as
// the pages call it.
#include "systemprofile/system_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "commands/command_harness.h"
#include "common/text.h"
#include "support/forwarding_registry.h"
#ifdef _WIN32
#include <windows.h>

#include <functional>

#include "support/registry_guard.h"
#else
#include <nlohmann/json.hpp>

#include "platform/sim/state/sim_drives.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_tools.h"
#endif

namespace zintrel {
namespace {

// An absent chassis and every number outside the laptop and desktop groups give unknown.
// Neighbours such as 2, 12, 13, 17, 29, 33 and 35 pin down where each group starts and ends.
TEST(SystemProfileTablesTest, ChassisAndDiskNumbersMapAsWindowsNumbersThem) {
  const std::pair<std::optional<std::int64_t>, FormFactor> chassis[] = {
      {std::nullopt, FormFactor::unknown},
      {2, FormFactor::unknown},
      {3, FormFactor::desktop},
      {7, FormFactor::desktop},
      {8, FormFactor::laptop},
      {9, FormFactor::laptop},
      {12, FormFactor::unknown},
      {13, FormFactor::unknown},
      {14, FormFactor::laptop},
      {16, FormFactor::desktop},
      {17, FormFactor::unknown},
      {29, FormFactor::unknown},
      {30, FormFactor::laptop},
      {31, FormFactor::laptop},
      {32, FormFactor::laptop},
      {33, FormFactor::unknown},
      {35, FormFactor::unknown},
  };
  for (const auto& [type, form] : chassis) {
    EXPECT_EQ(form_factor_of_chassis(type), form) << type.value_or(-1);
  }
  // Bus 17 gives nvme even with no media. Media 4 on bus 11 gives ssd, and media 3 with no bus
  // gives hdd. Media 5, or nothing known, gives unknown.
  EXPECT_EQ(system_disk_kind(4, 17), SystemDiskKind::nvme);
  EXPECT_EQ(system_disk_kind(std::nullopt, 17), SystemDiskKind::nvme);
  EXPECT_EQ(system_disk_kind(4, 11), SystemDiskKind::ssd);
  EXPECT_EQ(system_disk_kind(3, std::nullopt), SystemDiskKind::hdd);
  EXPECT_EQ(system_disk_kind(5, 11), SystemDiskKind::unknown);
  EXPECT_EQ(system_disk_kind(std::nullopt, std::nullopt), SystemDiskKind::unknown);
}

// The printed answer counts only as one JSON object whose members are integers that fit in 64
// bits. Surrounding whitespace and a line break are tolerated. In the overflowing case the bus is
// dropped and media 4 alone gives ssd, while chassis -3 is an integer outside the table and gives
// unknown. An array, empty text or a warning line set nothing.
TEST(SystemProfileTablesTest, TheScriptCountsOnlyIntegerMembersOfOneObject) {
  struct Case {
    std::string_view output;
    SystemDiskKind disk;
    FormFactor form;
  };
  const Case cases[] = {
      {"{\"media\":4,\"bus\":17,\"chassis\":31}\r\n", SystemDiskKind::nvme, FormFactor::laptop},
      {"  {\"media\":3,\"bus\":null,\"chassis\":3}  ", SystemDiskKind::hdd, FormFactor::desktop},
      {R"({"media":4.0,"bus":11,"chassis":"3"})", SystemDiskKind::unknown, FormFactor::unknown},
      {R"({"media":4,"bus":9223372036854775808,"chassis":-3})", SystemDiskKind::ssd,
       FormFactor::unknown},
      {R"([{"media":4,"bus":11,"chassis":3}])", SystemDiskKind::unknown, FormFactor::unknown},
      {"", SystemDiskKind::unknown, FormFactor::unknown},
      {"WARNING: not JSON", SystemDiskKind::unknown, FormFactor::unknown},
  };
  for (const Case& c : cases) {
    // A new profile for each case means a field left unknown shows the reader wrote nothing, not a
    // value from an earlier case.
    SystemProfile profile;
    read_profile_script_output(c.output, profile);
    EXPECT_EQ(profile.system_disk, c.disk) << c.output;
    EXPECT_EQ(profile.form_factor, c.form) << c.output;
  }
  // The exact upper-case GUID gives its name. The same GUID in lower case with a trailing space
  // gets none.
  EXPECT_EQ(built_in_power_plan_name("381B4222-F694-41F0-9685-FF5BB260DF2E"), "Balanced");
  EXPECT_EQ(built_in_power_plan_name("381b4222-f694-41f0-9685-ff5bb260df2e "), std::nullopt);
}

// All eleven keys come out in a fixed order even for an empty profile. Absent optionals become
// null, while the disk and form factor are always written as text, here their default unknown.
TEST(SystemProfileTablesTest, EveryKeyIsWrittenInOrderAbsentOnesAsNull) {
  EXPECT_EQ(write_json(serialize_system_profile(SystemProfile{}), JsonLayout::compact).value(),
            R"({"windows_version":null,"windows_build":null,"cpu":null,"cpu_physical_cores":null,)"
            R"("cpu_logical_cores":null,"gpu":null,"ram_total_bytes":null,"system_disk":"unknown",)"
            R"("form_factor":"unknown","power_plan_guid":null,"power_plan":null})");
}

// A plain command fixture: unlike SystemProfileTest it registers no profile state in SetUp, so the
// test below manages the state it has poisoned.
class PoisonedProfileTest : public testing::CommandTest {};

TEST_F(PoisonedProfileTest, APoisonedStateIsRefusedOnEveryCall) {
  auto state = std::make_shared<SystemProfileState>();
  // Throwing while the lock is held poisons the guarded state. The catch only swallows the
  // exception so the test can go on with that state.
  try {
    auto locked = state->guarded.lock();
    **locked = SystemProfile{.cpu = "kept"};
    throw std::runtime_error("fault while holding the profile");
  } catch (const std::runtime_error&) {
  }
  app().states().manage(state);
  // Two calls show the refusal lasts: the stored profile with cpu "kept" is never served, and the
  // first refusal does not clear the poison.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(call("system_profile"), testing::failure("profile state is poisoned"));
  }
  // The getter gives the same text, which the command passes on as its failure.
  EXPECT_EQ(system_profile_get_or_detect(*state).error(), "profile state is poisoned");
}

using platform::RegistryData;

constexpr char kDisplayClass[] =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";

// Registry text is held as UTF-16LE with a closing NUL. Taking the type lets the same text be
// written as REG_SZ or another text type.
RegistryData text(std::uint32_t type, std::string_view value) {
  return {type, *utf8_to_utf16le(value, NulTerminator::append)};
}
RegistryData sz(std::string_view value) { return text(platform::kRegSz, value); }
// Bytes go lowest first. For example, 4ull << 30 is 2^32, so every byte is zero except 0x01 at
// index 4.
RegistryData qword(std::uint64_t value) {
  RegistryData data{platform::kRegQword, {}};
  for (int i = 0; i < 8; ++i) data.bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return data;
}

#ifdef _WIN32  // Wine's registry

// A subkey named with a lone surrogate, which the seam cannot write, made through the system.
class SurrogateNamedAdapterTest : public ::testing::Test {
 protected:
  // The surrogate-named key is deleted through the system call, the same way it was made, because
  // the registry layer works with UTF-8 paths.
  void TearDown() override {
    (void)registry().delete_tree(platform::RegistryHive::local_machine, adapter_path());
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, surrogate_path().c_str());
  }
  static platform::Registry& registry() { return platform::system_registry(); }
  static std::string adapter_path() { return std::string(kDisplayClass) + "\\9999"; }
  // Widens the ASCII class path one char at a time and adds a subkey name holding an unpaired high
  // surrogate, which is not valid UTF-16.
  static std::wstring surrogate_path() {
    const std::string path(kDisplayClass);
    return std::wstring(path.begin(), path.end()) + L"\\0" + wchar_t(0xD800) + L"1";
  }
};

TEST_F(SurrogateNamedAdapterTest, ANameThatIsNotValidUtf16HidesNoAdapter) {
  auto adapter = registry().create_key(platform::RegistryHive::local_machine, adapter_path());
  ASSERT_TRUE(adapter.ok()) << adapter.error().text();
  ASSERT_TRUE((*adapter)->set_value("DriverDesc", sz("Zintrel Test Adapter")).ok());
  // 2^50 bytes of memory makes this adapter outrank whatever adapters the machine has, so the
  // lookup must pick it if it gets past the bad entry.
  ASSERT_TRUE((*adapter)->set_value("HardwareInformation.qwMemorySize", qword(1ull << 50)).ok());
  HKEY made = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, surrogate_path().c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &made, nullptr),
            ERROR_SUCCESS);
  ::RegCloseKey(made);

  auto key = registry().open_key(platform::RegistryHive::local_machine, kDisplayClass,
                                 platform::RegistryAccess::read);
  ASSERT_TRUE(key.ok()) << key.error().text();
  // One unconvertible name makes the name listing fail as a whole. The entries listing instead
  // yields exactly one error among readable names, and the adapter lookup still reaches adapter
  // 9999.
  EXPECT_FALSE((*key)->subkey_names().ok()) << "the listing of names fails as a whole";
  auto entries = (*key)->subkey_entries();
  ASSERT_TRUE(entries.ok()) << entries.error().text();
  EXPECT_EQ(std::count_if(entries->begin(), entries->end(),
                          [](const SysResult<std::string>& entry) { return !entry.ok(); }),
            1);
  EXPECT_EQ(read_main_display_adapter(registry()), "Zintrel Test Adapter");
}

// The build as the kernel reports it: RtlGetVersion's build number.
DWORD kernel_build_number() {
  using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  // RtlGetVersion is looked up at run time in ntdll. A missing export or a nonzero status gives
  // build 0, which the test rejects.
  const auto get_version = reinterpret_cast<GetVersion>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  return get_version != nullptr && get_version(&version) == 0 ? version.dwBuildNumber : 0;
}

constexpr wchar_t kCurrentVersionKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// The identity through the real registry's value types: the revision counts as a 4-byte
// REG_DWORD, either byte order, and the release is any of the three text types, "DisplayVersion"
// before "ReleaseId". The build number is the kernel's.
TEST(WindowsIdentityTest, TheBuildIsTheKernelsAndTheRegistrysTypesDecideTheRest) {
  const testing::RegistryGuard ubr(HKEY_LOCAL_MACHINE, kCurrentVersionKey, L"UBR");
  const testing::RegistryGuard display(HKEY_LOCAL_MACHINE, kCurrentVersionKey, L"DisplayVersion");
  const testing::RegistryGuard release(HKEY_LOCAL_MACHINE, kCurrentVersionKey, L"ReleaseId");
  const DWORD build = kernel_build_number();
  ASSERT_NE(build, 0u);
  const std::string number = std::to_string(build);
  // Builds from 22000 upward are named Windows 11. The simulated case "+21999" checks the same
  // line from below.
  const std::string name = build >= 22000 ? "Windows 11" : "Windows 10";
  const DWORD little = 4894;
  // The same revision in big-endian byte order. Read as REG_DWORD_BIG_ENDIAN it must give the 4894
  // that the little-endian DWORD gives.
  const std::uint8_t big[] = {0, 0, 0x13, 0x1E};
  const std::uint64_t wide = 4894;
  struct Case {
    const char* what;
    std::function<bool()> set;
    std::string build;
    std::string version;
  } const cases[] = {
      {"a DWORD revision, a REG_SZ display version",
       [&] {
         // Removing ReleaseId leaves a plain REG_SZ DisplayVersion as the only source of the
         // release.
         return ubr.set_dword(little) && display.set_text(REG_SZ, L"22H2") && release.remove();
       },
       number + ".4894", name + " 22H2"},
      {"a big-endian revision, an expandable display version",
       [&] {
         // With both present, DisplayVersion is taken, so 23H2 appears and 2009 does not.
         return ubr.set(REG_DWORD_BIG_ENDIAN, big, sizeof big) &&
                display.set_text(REG_EXPAND_SZ, L"23H2") && release.set_text(REG_SZ, L"2009");
       },
       number + ".4894", name + " 23H2"},
      {"a QWORD revision, a multi-text release id",
       [&] {
         // An 8-byte QWORD revision is not used, so the build has no revision. With DisplayVersion
         // gone, the multi-string ReleaseId supplies the release.
         return ubr.set(REG_QWORD, &wide, sizeof wide) && display.remove() &&
                release.set_text(REG_MULTI_SZ, L"2009");
       },
       number, name + " 2009"},
      {"a short revision, a binary display version",
       [&] {
         // Three bytes fall short of a DWORD's four, and REG_BINARY is no text type, so only the
         // build number and the bare name remain.
         return ubr.set(REG_DWORD, &little, 3) && display.set(REG_BINARY, "22H2", 4) &&
                release.remove();
       },
       number, name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets or removes all three values, so nothing carries over from the case before.
    ASSERT_TRUE(c.set());
    SystemProfile profile;
    read_windows_identity(platform::system_registry(), profile);
    EXPECT_EQ(profile.windows_build, c.build);
    EXPECT_EQ(profile.windows_version, c.version);
  }
}

// Adapters written under the display class: the largest memory as a REG_QWORD of 8 bytes wins,
// any other type counts 0, and of two equal ones the first in the registry's order, which sorts
// names, not the order they were made in.
TEST(DisplayAdapterTest, TheLargestQwordMemoryWinsAndTiesGoToTheFirstName) {
  // The array's closing NUL is left out before widening, so the subkey paths built from it hold no
  // embedded zero.
  const std::wstring display_class(std::begin(kDisplayClass), std::end(kDisplayClass) - 1);
  const testing::RegistryGuard later(HKEY_LOCAL_MACHINE, display_class + L"\\9999", L"DriverDesc");
  const testing::RegistryGuard earlier(HKEY_LOCAL_MACHINE, display_class + L"\\9998",
                                       L"DriverDesc");
  const std::wstring memory = L"HardwareInformation.qwMemorySize";
  const testing::RegistryGuard later_memory(HKEY_LOCAL_MACHINE, display_class + L"\\9999", memory);
  const testing::RegistryGuard earlier_memory(HKEY_LOCAL_MACHINE, display_class + L"\\9998",
                                              memory);
  const std::uint64_t huge = std::uint64_t{1} << 50;
  ASSERT_TRUE(later.set_text(REG_SZ, L"  Later Adapter "));
  ASSERT_TRUE(later_memory.set(REG_QWORD, &huge, sizeof huge));
  ASSERT_TRUE(earlier.set_text(REG_SZ, L"Earlier Adapter"));
  // Only 9999 has a QWORD memory here, and the REG_BINARY of 9998 counts 0. Later Adapter wins,
  // and its description comes back trimmed.
  ASSERT_TRUE(earlier_memory.set(REG_BINARY, &huge, sizeof huge));
  EXPECT_EQ(read_main_display_adapter(platform::system_registry()), "Later Adapter");
  ASSERT_TRUE(earlier_memory.set(REG_QWORD, &huge, sizeof huge));
  // With equal QWORDs the tie goes to 9998, first in the registry's sorted order, though its
  // values were written after those of 9999.
  EXPECT_EQ(read_main_display_adapter(platform::system_registry()), "Earlier Adapter");
  ASSERT_TRUE(later_memory.remove_key());
  // Removing the key of 9999 leaves the earlier adapter still chosen.
  EXPECT_EQ(read_main_display_adapter(platform::system_registry()), "Earlier Adapter");
}
#endif

#ifndef _WIN32  // the registry, PowerShell and powercfg of the simulated PC

using testing::success;

constexpr char kCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr char kPlans[] = "SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes";

RegistryData dword(std::uint32_t value) {
  return {platform::kRegDword,
          {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
           static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}};
}

// Each test starts with an empty profile state. Tests call fresh_state again after changing the
// registry or the simulated machine, because a stored profile is otherwise reused.
class SystemProfileTest : public testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    fresh_state();
  }

  // A state with no profile yet, as start-up registers it.
  void fresh_state() { app().states().manage(std::make_shared<SystemProfileState>()); }

  // Passing no data removes the value. The later calls with std::nullopt rely on this to delete a
  // value.
  void put_version(std::string_view name, const std::optional<RegistryData>& data) {
    put({platform::RegistryHive::local_machine, kCurrentVersion, std::string(name)}, data);
  }
  void put_adapter(std::string_view subkey, std::string_view name,
                   const std::optional<RegistryData>& data) {
    put({platform::RegistryHive::local_machine,
         std::string(kDisplayClass) + "\\" + std::string(subkey), std::string(name)},
        data);
  }

  static std::filesystem::path sim_root() { return *platform::sim::sim_root(); }

  // Edits one named state document of the simulated PC. The callback always returns Ok, so every
  // change is kept.
  void change_state(std::string_view name, const std::function<void(Json&)>& change) {
    ASSERT_TRUE(platform::sim::update_state(sim_root(), name, [&](Json& document) {
                  change(document);
                  return Ok();
                }).ok());
  }

  nlohmann::json profile() {
    const host::Reply reply = call("system_profile");
    EXPECT_TRUE(reply.success) << reply.json;
    return nlohmann::json::parse(reply.json);
  }

  // Collects the tool name of every recorded call, so a test can count how often PowerShell ran.
  std::vector<std::string> tools_called() const {
    std::vector<std::string> tools;
    const auto calls = platform::sim::read_tool_calls(sim_root());
    EXPECT_TRUE(calls.ok());
    if (!calls.ok()) return tools;
    for (const Json& call : *calls) {
      tools.push_back(call.at("tool").get<std::string>());
    }
    return tools;
  }
};

// The default simulated PC fills every field. PowerShell gets -NoProfile and -NonInteractive, with
// kSystemProfileScript exactly as the text after -Command.
TEST_F(SystemProfileTest, TheDefaultPcGivesEveryField) {
  EXPECT_EQ(call("system_profile"),
            success(R"({"windows_version":"Windows 11 23H2","windows_build":"22631.4037",)"
                    R"("cpu":"Zintrel Simulated 8-Core Processor","cpu_physical_cores":8,)"
                    R"("cpu_logical_cores":16,"gpu":"Zintrel Simulated Display Adapter",)"
                    R"("ram_total_bytes":17179869184,"system_disk":"ssd","form_factor":"desktop",)"
                    R"("power_plan_guid":"381b4222-f694-41f0-9685-ff5bb260df2e",)"
                    R"("power_plan":"Balanced"})"));
  const auto calls = *platform::sim::read_tool_calls(sim_root());
  const auto script = std::find_if(calls.begin(), calls.end(),
                                   [](const Json& c) { return c.at("tool") == "powershell"; });
  ASSERT_NE(script, calls.end());
  EXPECT_EQ(script->at("arguments"), Json::array({"-NoProfile", "-NonInteractive", "-Command",
                                                  std::string(kSystemProfileScript)}));
}

TEST_F(SystemProfileTest, TheWindowsNameAndBuildFollowTheRegistryValuesOfEitherType) {
  struct Case {
    RegistryData build, revision;
    std::optional<RegistryData> display, release;
    nlohmann::json version, build_text;
  };
  // The build joins CurrentBuildNumber and UBR with a dot, whatever the build text holds. The
  // Windows name needs a build that parses as a number: "+21999" still does, while a trailing
  // space or an empty build leaves the version null.
  const Case cases[] = {
      {sz("19045"), dword(4894), sz("22H2"), std::nullopt, "Windows 10 22H2", "19045.4894"},
      {sz("19045"),
       {platform::kRegDwordBigEndian, {0x00, 0x00, 0x13, 0x1E}},
       text(platform::kRegExpandSz, "22H2"),
       std::nullopt,
       "Windows 10 22H2",
       "19045.4894"},
      {sz("22000"),
       {platform::kRegQword, {1, 0, 0, 0, 0, 0, 0, 0}},
       std::nullopt,
       sz("2009"),
       "Windows 11 2009",
       "22000"},
      {sz("+21999"), dword(1), std::nullopt, std::nullopt, "Windows 10", "+21999.1"},
      {sz("19045 "), dword(1), sz("22H2"), std::nullopt, nullptr, "19045 .1"},
      {sz(""), dword(1), sz("22H2"), std::nullopt, nullptr, ".1"},
  };
  for (const Case& c : cases) {
    put_version("CurrentBuildNumber", c.build);
    put_version("UBR", c.revision);
    put_version("DisplayVersion", c.display);
    put_version("ReleaseId", c.release);
    fresh_state();
    const nlohmann::json answer = profile();
    EXPECT_EQ(answer["windows_version"], c.version) << answer;
    EXPECT_EQ(answer["windows_build"], c.build_text) << answer;
  }
  put_version("CurrentBuildNumber", std::nullopt);
  fresh_state();
  // With CurrentBuildNumber gone, the build is null even though UBR is still set. An empty build,
  // by contrast, gave ".1".
  EXPECT_EQ(profile()["windows_build"], nullptr);
}

// Subkey 0000 is emptied, and Properties is passed over despite its 64 GiB. Of the two 4 GiB
// adapters the first stays chosen, since only a strictly larger memory replaces it. Its
// description comes back trimmed.
TEST_F(SystemProfileTest, TheMainAdapterIsTheFirstWithTheStrictlyLargestMemory) {
  put_adapter("0000", "DriverDesc", std::nullopt);
  put_adapter("0000", "HardwareInformation.qwMemorySize", std::nullopt);
  put_adapter("0001", "DriverDesc", sz("  First Adapter "));
  put_adapter("0001", "HardwareInformation.qwMemorySize", qword(4ull << 30));
  put_adapter("0002", "DriverDesc", sz("Second Adapter"));
  put_adapter("0002", "HardwareInformation.qwMemorySize", qword(4ull << 30));
  put_adapter("0003", "DriverDesc", sz("Small Adapter"));
  put_adapter("0003", "HardwareInformation.qwMemorySize", qword(1ull << 30));
  put_adapter("Properties", "DriverDesc", sz("Not An Adapter"));
  put_adapter("Properties", "HardwareInformation.qwMemorySize", qword(64ull << 30));
  EXPECT_EQ(profile()["gpu"], "First Adapter");

  // A memory size of another type counts 0; a blank description is passed over.
  put_adapter("0004", "DriverDesc", sz("Wrongly Typed Memory"));
  // 0xFFFFFFFF as a DWORD counts 0. The blank description of 0005 is skipped even though its 128
  // GiB is the largest.
  put_adapter("0004", "HardwareInformation.qwMemorySize", dword(0xFFFFFFFF));
  put_adapter("0005", "DriverDesc", sz("   "));
  put_adapter("0005", "HardwareInformation.qwMemorySize", qword(128ull << 30));
  fresh_state();
  EXPECT_EQ(profile()["gpu"], "First Adapter");

  // With 0001 to 0003 left without descriptions, 0004 is the only adapter left and is picked with
  // its zero memory.
  for (const char* subkey : {"0001", "0002", "0003"})
    put_adapter(subkey, "DriverDesc", std::nullopt);
  fresh_state();
  EXPECT_EQ(profile()["gpu"], "Wrongly Typed Memory") << "chosen when it is the only one";
}

// The system registry, except that the display class key holds, before its own subkeys, one
// entry that cannot be read, as Windows gives a subkey whose name is not valid UTF-16: listing
// the names fails as a whole, the entries give that one as an error.
class UnreadableAdapterEntryRegistry final : public platform::Registry {
 public:
  SysResult<std::unique_ptr<platform::RegistryKey>> open_key(
      platform::RegistryHive hive, std::string_view path,
      platform::RegistryAccess access) override {
    auto key = inner().open_key(hive, path, access);
    // Only the display class key, matched ignoring ASCII case, is wrapped. Every other path, and
    // any failure to open, comes back from the system registry as it is.
    if (!key.ok() || !equals_ignoring_ascii_case(path, kDisplayClass)) return key;
    return std::unique_ptr<platform::RegistryKey>(std::make_unique<Key>(std::move(*key)));
  }
  SysResult<std::unique_ptr<platform::RegistryKey>> create_key(platform::RegistryHive hive,
                                                               std::string_view path) override {
    return inner().create_key(hive, path);
  }
  SysStatus delete_tree(platform::RegistryHive hive, std::string_view path) override {
    return inner().delete_tree(hive, path);
  }

 private:
  class Key final : public testing::ForwardingRegistryKey {
   public:
    using ForwardingRegistryKey::ForwardingRegistryKey;
    // Names fail outright, as the real registry does for a surrogate-named subkey. Entries put one
    // error first and pass the real ones on after it.
    SysResult<std::vector<std::string>> subkey_names() override { return Fail(invalid_data()); }
    SysResult<std::vector<SysResult<std::string>>> subkey_entries() override {
      auto entries = ForwardingRegistryKey::subkey_entries();
      if (entries.ok()) entries->insert(entries->begin(), Fail(invalid_data()));
      return entries;
    }
  };
  static SystemError invalid_data() { return make_system_error(13, "The data is invalid."); }
  static platform::Registry& inner() { return platform::system_registry(); }
};

TEST_F(SystemProfileTest, AnEntryThatCannotBeEnumeratedIsPassedOver) {
  put_adapter("0001", "DriverDesc", sz("Second Adapter"));
  UnreadableAdapterEntryRegistry registry;
  // The error entry neither stops the scan nor counts as an adapter. The default adapter still
  // wins, and once the description of 0000 is removed, the added 0001 takes its place.
  EXPECT_EQ(read_main_display_adapter(registry), "Zintrel Simulated Display Adapter");
  put_adapter("0000", "DriverDesc", std::nullopt);
  EXPECT_EQ(read_main_display_adapter(registry), "Second Adapter");
}

TEST_F(SystemProfileTest, DiskAndFormFactorComeFromTheScriptsAnswer) {
  struct Case {
    Json volume_patch;
    Json chassis;
    std::optional<std::string> printed;
    std::string disk, form;
  };
  // Each case resets the drives to the simulator's defaults, patches the first volume and sets the
  // chassis. Printed text replaces what the script would print, so an array or text that is not
  // JSON leaves both fields unknown even with chassis 3.
  const Case cases[] = {
      {{{"bus_type", 17}}, 13, std::nullopt, "nvme", "unknown"},
      {{{"kind", "hdd"}}, 31, std::nullopt, "hdd", "laptop"},
      {{{"media_type", 5}}, 9, std::nullopt, "unknown", "laptop"},
      {Json::object(), 3, std::string(R"([{"media":4,"bus":11,"chassis":3}])"), "unknown",
       "unknown"},
      {Json::object(), 3, std::string("not json at all"), "unknown", "unknown"},
  };
  for (const Case& c : cases) {
    change_state(platform::sim::kDrivesState, [&](Json& drives) {
      drives = platform::sim::default_drives_state();
      drives["volumes"][0].merge_patch(c.volume_patch);
    });
    change_state(platform::sim::kMachineState, [&](Json& machine) {
      machine["chassis"] = c.chassis;
      machine.erase("profile_script_output");
      if (c.printed) machine["profile_script_output"] = *c.printed;
    });
    fresh_state();
    const nlohmann::json answer = profile();
    EXPECT_EQ(answer["system_disk"], c.disk) << answer;
    EXPECT_EQ(answer["form_factor"], c.form) << answer;
  }
}

// The first request runs PowerShell. Later ones reuse the stored profile but read
// ActivePowerScheme again, so only the two plan fields change between replies.
TEST_F(SystemProfileTest, LaterRequestsReadThePlanAgainAndRunPowerShellNoMore) {
  const testing::Target active{platform::RegistryHive::local_machine, kPlans, "ActivePowerScheme"};
  put(active, sz("8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C"));
  nlohmann::json first = profile();
  EXPECT_EQ(first["power_plan_guid"], "8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C");
  EXPECT_EQ(first["power_plan"], "High performance");

  put(active, sz("a1841308-3541-4fab-bc81-f71556f20b4a"));
  nlohmann::json second = profile();
  EXPECT_EQ(second["power_plan_guid"], "a1841308-3541-4fab-bc81-f71556f20b4a");
  EXPECT_EQ(second["power_plan"], "Power saver");
  second.erase("power_plan_guid");
  second.erase("power_plan");
  first.erase("power_plan_guid");
  first.erase("power_plan");
  // Every other field matches the first reply, so it came from the stored profile.
  EXPECT_EQ(second, first);

  // A plan that cannot be read leaves the copy with the stored profile's.
  put(active, std::nullopt);
  // High performance rather than Power saver shows that a later read changes only the reply's
  // copy, never the stored profile.
  EXPECT_EQ(profile()["power_plan"], "High performance");
  const std::vector<std::string> tools = tools_called();
  // PowerShell ran once across all three requests.
  EXPECT_EQ(std::count(tools.begin(), tools.end(), "powershell"), 1);
}

#endif

}  // namespace
}  // namespace zintrel
