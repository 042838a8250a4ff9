// The three network tweaks against the simulated PC: apply and rollback restore exactly what was
// recorded, the refusals leave everything as it was, outside text stays one PowerShell literal,
// and the two guarded tweaks are put back by the network guard.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/sim/state/sim_network.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_tools.h"
#include "special_tweaks/network_latency.h"
#include "special_tweaks/network_scripts.h"
#include "special_tweaks/privacy_dns.h"
#include "special_tweaks/tcp_congestion.h"
#include "system_tools/powershell.h"
#include "system_tools/system_tool.h"
#include "system_tools/tool_runner.h"
#include "tweaks/network_guard.h"
#include "tweaks/tweak_test_support.h"

namespace zintrel {
namespace {
namespace fs = std::filesystem;
using platform::RegistryData;
using testing::kHklm;
using testing::reg_dword;
using testing::reg_sz;
using testing::Target;

// The first adapter of the simulator's default network has this GUID, as SetUp checks, so the
// registry targets below point at the key the tweaks write.
constexpr char kGuid[] = "{8C1F4A3E-2B7D-4E5A-9F60-1D2C3B4A5E6F}";
constexpr char kInterfaceKey[] =
    "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\"
    "{8C1F4A3E-2B7D-4E5A-9F60-1D2C3B4A5E6F}";
const Target kAckFrequency{kHklm, kInterfaceKey, "TcpAckFrequency"};
const Target kNoDelay{kHklm, kInterfaceKey, "TCPNoDelay"};
const Target kNameServer{kHklm, kInterfaceKey, "NameServer"};
constexpr char kNoSnapshot[] = "no saved snapshot: the tweak does not appear to be applied";
constexpr char kLegacy[] =
    "This legacy DNS snapshot does not record automatic versus static configuration. Recovery "
    "data was retained for manual review; no settings were changed.";

class NetworkTweakTest : public testing::TweakTest {
 protected:
  // Resolves the simulator's root, which is used to read and edit its state and its PowerShell
  // log. The assertion ties kGuid to the default network, so a change there fails here rather than
  // in every target.
  void SetUp() override {
    auto root = platform::sim::sim_root();
    ASSERT_TRUE(root.ok()) << root.error();
    root_ = *root;
    ASSERT_EQ(platform::sim::default_network_state()["adapters"][0]["interface_guid"], kGuid);
  }

  // The scripts PowerShell was started with since the last call, oldest first.
  std::vector<std::string> take_scripts() {
    // Each logged call must be PowerShell with the three fixed options and the script as its
    // fourth argument. A call of another shape fails the test and contributes no script.
    std::vector<std::string> scripts;
    auto calls = platform::sim::read_tool_calls(root_);
    EXPECT_TRUE(calls.ok()) << calls.error();
    if (!calls.ok()) return scripts;
    for (const Json& call : *calls) {
      EXPECT_EQ(call["tool"], "powershell");
      const std::vector<std::string> arguments = call["arguments"];
      EXPECT_EQ(arguments.size(), 4u);
      if (arguments.size() == 4) {
        EXPECT_EQ(std::vector<std::string>(arguments.begin(), arguments.begin() + 3),
                  (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-Command"}));
        scripts.push_back(arguments[3]);
      }
    }
    // Deleting the log makes the next call return only the scripts started after this one.
    fs::remove(platform::sim::tool_calls_log(root_));
    return scripts;
  }

  // Edits the simulated network state in place; returning Ok lets update_state store the change.
  void change_network(const std::function<void(Json&)>& change) {
    ASSERT_TRUE(platform::sim::update_state(root_, "network", [&](Json& network) -> Status {
                  change(network);
                  return Ok();
                }).ok());
  }

  void set_build(int build) {
    ASSERT_TRUE(platform::sim::update_state(root_, "machine", [&](Json& machine) -> Status {
                  machine["build"] = build;
                  return Ok();
                }).ok());
  }

  std::string internet_provider() {
    auto network = platform::sim::read_state(root_, "network");
    EXPECT_TRUE(network.ok());
    for (const Json& entry : (*network)["tcp_settings"]) {
      if (entry["setting_name"] == "Internet") return entry["congestion_provider"];
    }
    return "<none>";
  }

  // Puts a shell script where the PC's PowerShell is, for the answers it would never give.
  void replace_powershell(const std::string& body) {
    auto program = resolve_system_tool("powershell");
    ASSERT_TRUE(program.ok()) << program.error();
    fs::remove(*program);
    testing::write_text(*program, "#!/bin/sh\n" + body + "\n");
    // owner_all makes the replacement executable by its owner, so tool runs start the shell
    // script.
    fs::permissions(*program, fs::perms::owner_all);
  }

  bool store_exists() const { return fs::exists(store_path()); }

  fs::path root_;
};

// --- network_latency ---------------------------------------------------------------------------

TEST_F(NetworkTweakTest, NetworkLatencyRestoresBothRecordedValues) {
  const struct {
    const char* name;
    std::optional<RegistryData> ack;
    std::optional<RegistryData> no_delay;
  } cases[] = {
      {"both absent", std::nullopt, std::nullopt},
      {"a dword and a string", reg_dword(2), reg_sz(u"0")},
  };
  // Each case starts from its own prior values and an empty script log.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put(kAckFrequency, c.ack);
    put(kNoDelay, c.no_delay);
    take_scripts();

    // Apply writes DWORD 1 to both values and needs only the script that finds the active
    // adapter's GUID. The record keeps TcpAckFrequency first, then TCPNoDelay.
    ASSERT_TRUE(apply_network_latency(store_path()).ok());
    EXPECT_EQ(raw(kAckFrequency), reg_dword(1));
    EXPECT_EQ(raw(kNoDelay), reg_dword(1));
    EXPECT_EQ(take_scripts(), std::vector<std::string>{active_adapter_guid_script()});
    const auto recorded = snapshot("network_latency");
    ASSERT_TRUE(recorded);
    const auto* composite = recorded->as<SnapshotEntry::Composite>();
    ASSERT_NE(composite, nullptr);
    ASSERT_EQ(composite->entries.size(), 2u);
    EXPECT_EQ(composite->entries[0].as<RegistrySnapshot>()->name, "TcpAckFrequency");
    EXPECT_EQ(composite->entries[1].as<RegistrySnapshot>()->name, "TCPNoDelay");

    // Applying again on the same adapter keeps the first record.
    ASSERT_TRUE(apply_network_latency(store_path()).ok());
    // The record still holds the values from before the first apply, not the 1s written by it, so
    // rollback returns to the originals.
    EXPECT_EQ(snapshot("network_latency"), recorded);
    take_scripts();

    // Rollback restores each value with its recorded type, so the string 0 comes back as a string
    // and an absent value is removed again. It runs no PowerShell and deletes the record.
    ASSERT_TRUE(rollback_network_latency(store_path()).ok());
    EXPECT_EQ(raw(kAckFrequency), c.ack);
    EXPECT_EQ(raw(kNoDelay), c.no_delay);
    EXPECT_FALSE(snapshot("network_latency"));
    EXPECT_EQ(take_scripts(), std::vector<std::string>{});
  }
  // With the record gone, a second rollback reports that nothing is applied.
  EXPECT_EQ(rollback_network_latency(store_path()).error(), kNoSnapshot);
}

TEST_F(NetworkTweakTest, NetworkLatencyChangesOnlyTheFirstAdapterThatIsUp) {
  const std::string other_key =
      "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\"
      "{11111111-2222-3333-4444-555555555555}";
  // Sets up three adapters: a disconnected one first, the default one up in the middle, and
  // another up one after it.
  change_network([](Json& network) {
    Json down = network["adapters"][0];
    down["name"] = "Wi-Fi";
    down["interface_guid"] = "{11111111-2222-3333-4444-555555555555}";
    down["status"] = "Disconnected";
    Json later = network["adapters"][0];
    later["name"] = "Ethernet 2";
    later["interface_guid"] = "{99999999-2222-3333-4444-555555555555}";
    network["adapters"] = Json::array({down, network["adapters"][0], later});
  });
  ASSERT_TRUE(apply_network_latency(store_path()).ok());
  EXPECT_EQ(raw(kAckFrequency), reg_dword(1));
  EXPECT_FALSE(key_exists(kHklm, other_key));
  // A GUID with its braces is 38 characters. Dropping 38 from other_key leaves the Interfaces
  // path, to which the third adapter's GUID is appended.
  EXPECT_FALSE(key_exists(kHklm, other_key.substr(0, other_key.size() - 38) +
                                     "{99999999-2222-3333-4444-555555555555}"));
}

TEST_F(NetworkTweakTest, NetworkLatencyRefusesBeforeRecordingAnything) {
  const struct {
    const char* name;
    const char* guid;
    const char* status;
    const char* error;
  } cases[] = {
      {"no adapter up", kGuid, "Disconnected", "no active network adapter found"},
      {"not a GUID", "Ethernet\\..\\..", "Up",
       "snapshot for network_latency has an unexpected type or target; no changes were made"},
  };
  // The second case sets the status back to Up, so only the path-like GUID can cause its refusal.
  // In both cases no record is made and neither value is written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    change_network([&](Json& network) {
      network["adapters"][0]["interface_guid"] = c.guid;
      network["adapters"][0]["status"] = c.status;
    });
    auto applied = apply_network_latency(store_path());
    ASSERT_FALSE(applied.ok());
    EXPECT_EQ(applied.error(), c.error);
    EXPECT_FALSE(snapshot("network_latency"));
    EXPECT_EQ(raw(kAckFrequency), std::nullopt);
    EXPECT_EQ(raw(kNoDelay), std::nullopt);
  }
}

TEST_F(NetworkTweakTest, NetworkLatencyUsesWhatWasPrintedWhateverTheExitCode) {
  // The fake PowerShell prints the GUID with leading spaces and a CRLF, writes to standard error
  // and exits 1. Apply still succeeds, so the printed text is trimmed and used whatever the exit
  // code.
  replace_powershell(std::string("printf '  ") + kGuid + "\\r\\n'; echo oops >&2; exit 1");
  ASSERT_TRUE(apply_network_latency(store_path()).ok());
  EXPECT_EQ(raw(kAckFrequency), reg_dword(1));
  EXPECT_EQ(raw(kNoDelay), reg_dword(1));
}

// --- privacy_dns -------------------------------------------------------------------------------

TEST_F(NetworkTweakTest, PrivacyDnsPutsBackAutomaticOrTheStaticList) {
  const struct {
    const char* name_server;
    SnapshotEntry::Dns recorded;
    const char* restored;  // NameServer as the simulated Windows writes it back
  } cases[] = {
      {"", {"Ethernet", {}, true}, ""},
      {"  ", {"Ethernet", {}, true}, ""},
      {"8.8.8.8 ;;9.9.9.9", {"Ethernet", {"8.8.8.8", "9.9.9.9"}, false}, "8.8.8.8,9.9.9.9"},
      {"\u3000", {"Ethernet", {}, true}, ""},
      {"8.8.8.8\u00A09.9.9.9", {"Ethernet", {"8.8.8.8", "9.9.9.9"}, false}, "8.8.8.8,9.9.9.9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name_server);
    // NameServer is a UTF-16 registry string, so the UTF-8 case text is converted first.
    put(kNameServer, reg_sz(utf8_to_utf16(c.name_server).value()));

    ASSERT_TRUE(apply_privacy_dns(store_path()).ok());
    EXPECT_EQ(raw(kNameServer), reg_sz(u"1.1.1.1,1.0.0.1"));
    EXPECT_EQ(snapshot("privacy_dns"), SnapshotEntry(c.recorded));

    ASSERT_TRUE(rollback_privacy_dns(store_path()).ok());
    EXPECT_EQ(raw(kNameServer), reg_sz(utf8_to_utf16(c.restored).value()));
    EXPECT_FALSE(snapshot("privacy_dns"));
  }
}

// privacy_dns is not guarded, so running it by id goes straight through the engine, which audits
// both the apply and the revert.
TEST_F(NetworkTweakTest, PrivacyDnsRunsThroughTheEngineWithoutTheGuard) {
  ASSERT_FALSE(is_network_guarded("privacy_dns"));
  ASSERT_TRUE(apply_tweak_by_id("privacy_dns", store_path()).ok());
  ASSERT_TRUE(rollback_tweak_by_id("privacy_dns", store_path()).ok());
  EXPECT_EQ(audit_log(), (std::vector<std::string>{"tweak-applied privacy_dns ok",
                                                   "tweak-reverted privacy_dns ok"}));
}

// Each refusal comes before anything is stored and leaves NameServer as it was. The status is set
// for each case, so the later cases run with the adapter up.
TEST_F(NetworkTweakTest, PrivacyDnsRefusesBeforeRecordingAnything) {
  const struct {
    const char* name;
    const char* status;
    const char* name_server;
    const char* error;
  } cases[] = {
      {"no adapter up", "Disconnected", "", "no active network interface found"},
      {"IPv6 server", "Up", "fe80::1", "The adapter has an unsupported DNS configuration"},
      {"host name", "Up", "8.8.8.8,dns.example",
       "The adapter has an unsupported DNS configuration"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    change_network([&](Json& network) { network["adapters"][0]["status"] = c.status; });
    put(kNameServer, reg_sz(utf8_to_utf16(c.name_server).value()));
    auto applied = apply_privacy_dns(store_path());
    ASSERT_FALSE(applied.ok());
    EXPECT_EQ(applied.error(), c.error);
    EXPECT_FALSE(snapshot("privacy_dns"));
    EXPECT_EQ(raw(kNameServer), reg_sz(utf8_to_utf16(c.name_server).value()));
  }
}

TEST_F(NetworkTweakTest, LegacyDnsSnapshotIsNeitherAppliedOverNorRestored) {
  // A DNS record whose automatic flag is left unset is written straight into the store. The inner
  // scope ends the handle from open_rollback_store before the tweak opens the store itself.
  const SnapshotEntry legacy(SnapshotEntry::Dns{"Ethernet", {"8.8.8.8"}, std::nullopt});
  {
    auto locked = open_rollback_store(store_path());
    ASSERT_TRUE(locked.ok()) << locked.error();
    Store store;
    store.snapshots.emplace("privacy_dns", legacy);
    ASSERT_TRUE(commit_rollback_store(*locked, std::move(store)).ok());
  }
  // Both calls refuse with the same text, leave the store byte for byte as it was, and run no
  // PowerShell.
  const std::string before = store_bytes();
  take_scripts();
  EXPECT_EQ(apply_privacy_dns(store_path()).error(), kLegacy);
  EXPECT_EQ(rollback_privacy_dns(store_path()).error(), kLegacy);
  EXPECT_EQ(store_bytes(), before);
  EXPECT_EQ(take_scripts(), std::vector<std::string>{});
  EXPECT_EQ(raw(kNameServer), reg_sz(u""));
}

TEST_F(NetworkTweakTest, AdapterNameWithEveryQuoteStaysOneLiteral) {
  // The name holds an ASCII apostrophe and the Unicode single quotes U+2018, U+2019, U+201A and
  // U+201B, which PowerShell also treats as quotes. It also holds text that would run as commands
  // if the literal ended early.
  const std::string name = "Wi'Fi \u2018a\u2019 \u201Ab\u201B; Remove-Item C:\\ -Recurse #";
  // Written out by hand, so a fault in the escaping cannot hide in the expectation.
  const std::string quoted =
      "'Wi''Fi \u2018\u2018a\u2019\u2019 \u201A\u201Ab\u201B\u201B; Remove-Item C:\\ -Recurse #'";
  change_network([&](Json& network) { network["adapters"][0]["name"] = name; });
  take_scripts();

  // Every quote of any kind is doubled inside the single-quoted literal, while the record keeps
  // the name unescaped.
  ASSERT_TRUE(apply_privacy_dns(store_path()).ok());
  EXPECT_EQ(snapshot("privacy_dns")->as<SnapshotEntry::Dns>()->interface, name);
  const std::string dns = "Get-DnsClientServerAddress -InterfaceAlias " + quoted +
                          " -AddressFamily IPv4 -ErrorAction Stop";
  const std::string guid =
      "(Get-NetAdapter -Name " + quoted + " -ErrorAction Stop).InterfaceGuid.ToString()";
  // Apply runs four scripts in order: find the active adapter's name, look up its GUID, set the
  // two servers, and read them back.
  EXPECT_EQ(take_scripts(),
            (std::vector<std::string>{
                active_adapter_name_script(), guid,
                dns + " | Set-DnsClientServerAddress -ServerAddresses ('1.1.1.1','1.0.0.1') "
                      "-ErrorAction Stop",
                "(" + dns + ").ServerAddresses -join ','"}));

  ASSERT_TRUE(rollback_privacy_dns(store_path()).ok());
  // Rollback resets the adapter to automatic servers and then looks up the GUID; NameServer ends
  // empty.
  EXPECT_EQ(
      take_scripts(),
      (std::vector<std::string>{
          dns + " | Set-DnsClientServerAddress -ResetServerAddresses -ErrorAction Stop", guid}));
  EXPECT_EQ(raw(kNameServer), reg_sz(u""));
}

// The simulated PowerShell refuses any script where a literal closes early or extra text follows a
// value. The cases are a quote followed by a command, a U+2019 inside the name, a second
// parenthesised expression, and an unquoted ;calc. Each exits 1 with one fixed message and changes
// nothing.
TEST_F(NetworkTweakTest, SimulatedPowershellRunsNoScriptWhoseLiteralEndsEarly) {
  const std::string scripts[] = {
      "(Get-NetAdapter -Name 'Ethernet'; Remove-Item x; 'x' -ErrorAction "
      "Stop).InterfaceGuid.ToString()",
      "(Get-NetAdapter -Name 'Ether\u2019net' -ErrorAction Stop).InterfaceGuid.ToString()",
      "Get-DnsClientServerAddress -InterfaceAlias 'Ethernet' -AddressFamily IPv4 -ErrorAction "
      "Stop | Set-DnsClientServerAddress -ServerAddresses ('1.1.1.1'),(Remove-Item x) "
      "-ErrorAction Stop",
      "Set-NetTCPSetting -SettingName Internet -CongestionProvider BBR2;calc -ErrorAction Stop",
  };
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    auto output = system_tool_output("powershell", powershell_arguments(script));
    ASSERT_TRUE(output.ok()) << output.error();
    EXPECT_EQ(output->exit_code, 1);
    EXPECT_EQ(output->stdout_bytes, "");
    EXPECT_EQ(output->stderr_bytes, "powershell: unsupported command line\n");
  }
  EXPECT_EQ(raw(kNameServer), reg_sz(u""));
  EXPECT_EQ(internet_provider(), "CUBIC");
}

// --- tcp_congestion_bbr ------------------------------------------------------------------------

TEST_F(NetworkTweakTest, TcpCongestionRestoresThePreviousProvider) {
  // Apply switches Internet to BBR2 and records the setting's name with its prior provider, CUBIC.
  ASSERT_TRUE(apply_tcp_congestion_bbr(store_path()).ok());
  EXPECT_EQ(internet_provider(), "BBR2");
  EXPECT_EQ(snapshot("tcp_congestion_bbr"),
            SnapshotEntry(SnapshotEntry::TcpCongestionProvider{"Internet", "CUBIC"}));
  take_scripts();
  ASSERT_TRUE(rollback_tcp_congestion_bbr(store_path()).ok());
  EXPECT_EQ(internet_provider(), "CUBIC");
  EXPECT_FALSE(snapshot("tcp_congestion_bbr"));
  // Rollback sets the recorded provider and then reads it back.
  EXPECT_EQ(take_scripts(),
            (std::vector<std::string>{set_tcp_congestion_provider_script("Internet", "CUBIC"),
                                      read_tcp_congestion_provider_script("Internet")}));
}

// With the provider already bbr2, apply runs only the probe and a read, sets nothing, and records
// the text as read. After rollback the provider reads BBR2.
TEST_F(NetworkTweakTest, TcpCongestionAlreadyBbr2IsRecordedWithoutASet) {
  change_network([](Json& network) {
    for (Json& entry : network["tcp_settings"]) {
      if (entry["setting_name"] == "Internet") entry["congestion_provider"] = "bbr2";
    }
  });
  take_scripts();
  ASSERT_TRUE(apply_tcp_congestion_bbr(store_path()).ok());
  EXPECT_EQ(take_scripts(),
            (std::vector<std::string>{bbr2_probe_script(),
                                      read_tcp_congestion_provider_script("Internet")}));
  EXPECT_EQ(snapshot("tcp_congestion_bbr"),
            SnapshotEntry(SnapshotEntry::TcpCongestionProvider{"Internet", "bbr2"}));
  ASSERT_TRUE(rollback_tcp_congestion_bbr(store_path()).ok());
  EXPECT_EQ(internet_provider(), "BBR2");
}

TEST_F(NetworkTweakTest, TcpCongestionRefusesABuildWithoutBbr2) {
  // Build 19045 fails the BBR2 probe, so apply stops right after it, records nothing and keeps
  // CUBIC.
  set_build(19045);
  take_scripts();
  EXPECT_EQ(apply_tcp_congestion_bbr(store_path()).error(),
            "this Windows build does not offer BBR2 - it arrived with Windows 11");
  EXPECT_EQ(take_scripts(), std::vector<std::string>{bbr2_probe_script()});
  EXPECT_FALSE(snapshot("tcp_congestion_bbr"));
  EXPECT_EQ(internet_provider(), "CUBIC");
}

// --- the PowerShell result rules ---------------------------------------------------------------

TEST_F(NetworkTweakTest, FailedRunsWithoutErrorTextReadByEachRule) {
  // With output on standard output only and exit code 3, the DNS rule answers an empty error and
  // the TCP rule a fixed message. The BBR2 probe counts as unavailable.
  replace_powershell("printf 'partial'; exit 3");
  EXPECT_EQ(run_dns_powershell("x").error(), "");
  EXPECT_EQ(run_tcp_powershell("x").error(), "the TCP setting could not be read or changed");
  EXPECT_EQ(apply_tcp_congestion_bbr(store_path()).error(),
            "this Windows build does not offer BBR2 - it arrived with Windows 11");

  // Error text on standard error is trimmed of spaces and the CRLF, and both rules answer it. A
  // failing privacy_dns apply leaves no record, whether or not the store file exists.
  replace_powershell("printf ' denied \\r\\n' >&2; exit 1");
  EXPECT_EQ(run_dns_powershell("x").error(), "denied");
  EXPECT_EQ(run_tcp_powershell("x").error(), "denied");
  EXPECT_EQ(apply_privacy_dns(store_path()).error(), "denied");
  EXPECT_FALSE(store_exists() && snapshot("privacy_dns"));
}

// --- the network guard -------------------------------------------------------------------------

TEST_F(NetworkTweakTest, GuardPutsBackAGuardedTweakWhenTheNetworkStopsAnswering) {
  const struct {
    const char* id;
    TweakOutcome (*apply)(const fs::path&);
  } cases[] = {
      {"network_latency", apply_network_latency},
      {"tcp_congestion_bbr", apply_tcp_congestion_bbr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(is_network_guarded(c.id));
    // The probe succeeds only on its first call, so the guard finds the connection gone after the
    // change and puts the tweak back. Three probes are made in all, and the no-op sleep keeps the
    // test from waiting.
    int probes = 0;
    const auto outcome = apply_with_network_guard(
        c.id, [&] { return c.apply(store_path()); },
        [&] { return rollback_tweak_by_id(c.id, store_path()); }, [&] { return ++probes == 1; },
        [](std::chrono::milliseconds) {});
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(),
              "the connection stopped responding after this change, so it was put back exactly "
              "as it was");
    EXPECT_EQ(probes, 3);
    EXPECT_FALSE(snapshot(c.id));
  }
  // Both tweaks end where they started. The apply functions are called directly, so the audit log
  // holds only the two reverts made by id.
  EXPECT_EQ(raw(kAckFrequency), std::nullopt);
  EXPECT_EQ(raw(kNoDelay), std::nullopt);
  EXPECT_EQ(internet_provider(), "CUBIC");
  EXPECT_EQ(audit_log(), (std::vector<std::string>{"tweak-reverted network_latency ok",
                                                   "tweak-reverted tcp_congestion_bbr ok"}));
}

}  // namespace
}  // namespace zintrel
