/*
 * Sets the congestion provider of the Internet TCP template to BBR2 and restores the recorded one,
 * all through PowerShell scripts run by run_tcp_powershell. The apply holds the locked store while
 * it probes for BBR2. It then lets run_apply_sequence call a read step, which records the current
 * provider both in the snapshot and in the local `previous`, and a change step that reads that
 * local. Every write goes through set_tcp_congestion_provider, which reads the provider back and
 * compares. The rollback feeds the recorded setting name and provider to the same setter.
 */
#include "special_tweaks/tcp_congestion.h"

#include "common/text.h"
#include "rollback/rollback_store.h"
#include "rollback/tweak_sequences.h"
#include "special_tweaks/network_scripts.h"
#include "system_tools/powershell.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

// Both apply and rollback use this fixed id, so the rollback takes no tweak id from its caller.
constexpr std::string_view kTcpCongestionId = "tcp_congestion_bbr";
constexpr std::string_view kTemplate = "Internet";
constexpr std::string_view kBbr2 = "BBR2";

// A failed probe counts as not offered, and the trimmed output must equal "yes" exactly
// (case-sensitive).
bool bbr2_offered() {
  auto answer = run_tcp_powershell(bbr2_probe_script());
  return answer.ok() && *answer == "yes";
}

}  // namespace

Result<std::string> run_tcp_powershell(std::string_view script) {
  auto output = run_powershell_script(script);
  if (!output.ok()) return Fail("could not run PowerShell: " + output.error());
  if (output->exit_code != 0) {
    // The decoded standard error becomes the failure text, with a generic text when it is empty.
    std::string error = powershell_text(output->stderr_bytes);
    if (error.empty()) return Fail("the TCP setting could not be read or changed");
    return Fail(std::move(error));
  }
  return powershell_text(output->stdout_bytes);
}

Result<std::string> read_tcp_congestion_provider() {
  auto provider = run_tcp_powershell(read_tcp_congestion_provider_script(kTemplate));
  if (!provider.ok()) return provider;
  // Empty output fails, so an empty provider is never recorded as the previous value.
  if (provider->empty()) {
    return Fail("Windows reported no congestion provider for the Internet template");
  }
  return provider;
}

Status set_tcp_congestion_provider(std::string_view setting_name, std::string_view provider) {
  if (auto set = run_tcp_powershell(set_tcp_congestion_provider_script(setting_name, provider));
      !set.ok()) {
    return Fail(std::move(set).error());
  }
  // The read-back always queries the Internet template, whatever setting_name was passed.
  auto now = read_tcp_congestion_provider();
  if (!now.ok()) return Fail(std::move(now).error());
  // Case is ignored: a read-back of "bbr2" verifies a request for "BBR2".
  if (!equals_ignoring_ascii_case(*now, provider)) {
    return Fail("TCP congestion provider could not be verified; the snapshot was retained");
  }
  return Ok();
}

TweakOutcome apply_tcp_congestion_bbr(const fs::path& store_path) {
  auto locked = open_rollback_store(store_path);
  if (!locked.ok()) return Fail(std::move(locked).error());
  // The probe runs before the sequence starts, so a refusal leaves nothing recorded.
  if (!bbr2_offered()) {
    return Fail("this Windows build does not offer BBR2 - it arrived with Windows 11");
  }
  std::string previous;
  // This step fills `previous`, so run_apply_sequence has to call it before `change` for the skip
  // test below to see the recorded provider.
  const auto read_current = [&]() -> Result<SnapshotEntry> {
    auto provider = read_tcp_congestion_provider();
    if (!provider.ok()) return Fail(std::move(provider).error());
    previous = *provider;
    return SnapshotEntry(SnapshotEntry::TcpCongestionProvider{
        .setting_name = std::string(kTemplate), .previous = std::move(*provider)});
  };
  const auto change = [&]() -> Status {
    // For example, previous "bbr2" skips the write, and the snapshot still holds "bbr2" for the
    // rollback.
    if (equals_ignoring_ascii_case(previous, kBbr2)) return Ok();
    return set_tcp_congestion_provider(kTemplate, kBbr2);
  };
  return run_apply_sequence(*locked, kTcpCongestionId, read_current, change);
}

TweakOutcome rollback_tcp_congestion_bbr(const fs::path& store_path) {
  return run_rollback_sequence(store_path, kTcpCongestionId,
                               restore_kind<SnapshotEntry::TcpCongestionProvider>(
                                   "unexpected snapshot type for the congestion provider tweak",
                                   [](const SnapshotEntry::TcpCongestionProvider& recorded) {
                                     // The recorded template name is passed through, and the value
                                     // is verified like any other set.
                                     return set_tcp_congestion_provider(recorded.setting_name,
                                                                        recorded.previous);
                                   }));
}

}  // namespace zintrel
