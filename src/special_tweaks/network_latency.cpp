/*
 * Sets up the network_latency tweak: a PowerShell script finds the active adapter's interface
 * GUID, both TCP values under that adapter's HKLM key are snapshotted as one Composite, and each
 * is then set to DWORD 1. The rollback writes the recorded values back. run_apply_sequence and
 * run_rollback_sequence own the store and its lock. The lambdas read_current and change share
 * key_path: the first sets it and the second writes under it, so change depends on read_current
 * having run first.
 */
#include "special_tweaks/network_latency.h"

#include <array>
#include <string>
#include <string_view>

#include "registry/registry_access.h"
#include "rollback/tweak_sequences.h"
#include "special_tweaks/network_scripts.h"
#include "system_tools/powershell.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kNetworkLatencyId = "network_latency";
constexpr std::string_view kInterfacesKey =
    "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces";
// This order fixes the snapshot's entries and thus the order of writes and restores:
// TcpAckFrequency first.
constexpr std::array<std::string_view, 2> kValueNames = {"TcpAckFrequency", "TCPNoDelay"};
constexpr platform::RegistryHive kHklm = platform::RegistryHive::local_machine;

// The interface GUID of the first adapter that is up, as PowerShell prints it.
Result<std::string> active_adapter_guid() {
  auto output = run_powershell_script(active_adapter_guid_script());
  if (!output.ok()) return Fail("could not enumerate network adapters: " + output.error());
  // Only what was printed counts: a GUID printed before a failing exit is still the adapter.
  std::string guid = powershell_text(output->stdout_bytes);
  // Empty trimmed output means no adapter was printed, and that fails even when the script itself
  // succeeded.
  if (guid.empty()) return Fail("no active network adapter found");
  return guid;
}

}  // namespace

TweakOutcome apply_network_latency(const fs::path& store_path) {
  std::string key_path;
  const auto read_current = [&]() -> Result<SnapshotEntry> {
    auto guid = active_adapter_guid();
    if (!guid.ok()) return Fail(std::move(guid).error());
    // The key is the interfaces key, a backslash, then the GUID exactly as the script printed it.
    key_path = std::string(kInterfacesKey) + "\\" + *guid;
    SnapshotEntry::Composite composite;
    for (const std::string_view name : kValueNames) {
      auto current = read_registry_value(kHklm, key_path, name);
      if (!current.ok()) return Fail(std::move(current).error());
      // The hive is stored as the text "HKLM", matching the kHklm used for reads and writes.
      composite.entries.emplace_back(RegistrySnapshot{.hive = "HKLM",
                                                      .path = key_path,
                                                      .name = std::string(name),
                                                      .original_value = std::move(*current)});
    }
    return SnapshotEntry(std::move(composite));
  };
  const auto change = [&]() -> Status {
    for (const std::string_view name : kValueNames) {
      if (auto written =
              write_registry_value_verified(kHklm, key_path, name, RegistryValue::dword(1));
          !written.ok()) {
        // The first failing write returns. A value written before it stays at 1, and the snapshot
        // stays recorded for a rollback.
        return written;
      }
    }
    return Ok();
  };
  return run_apply_sequence(store_path, kNetworkLatencyId, read_current, change);
}

TweakOutcome rollback_network_latency(const fs::path& store_path) {
  return run_rollback_sequence(
      store_path, kNetworkLatencyId,
      restore_kind<SnapshotEntry::Composite>(
          "unexpected snapshot type for the network latency tweak",
          [](const SnapshotEntry::Composite& recorded) -> Status {
            // The validation admits only the two Registry members of the interface key.
            for (const SnapshotEntry& member : recorded.entries) {
              // A member that is not a Registry entry fails the whole restore with the same text
              // as a wrong snapshot kind.
              const RegistrySnapshot* value = member.as<RegistrySnapshot>();
              if (value == nullptr) {
                return Fail("unexpected snapshot type for the network latency tweak");
              }
              if (auto restored = restore_registry_snapshot(*value); !restored.ok()) {
                // Unlike the Turbo Gaming restore, this stops at the first failing member, and the
                // ones after it are not written back.
                return restored;
              }
            }
            return Ok();
          }));
}

}  // namespace zintrel
