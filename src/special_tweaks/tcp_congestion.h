// The tweak `tcp_congestion_bbr`: the congestion provider of the `Internet` TCP setting template
// becomes BBR2, on the Windows builds that offer it; the rollback sets exactly the provider that
// was set before. Reading and writing go through PowerShell. The engine runs the apply inside
// the network guard.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"
#include "rollback/tweak_sequences.h"

namespace zintrel {

// Runs `script` with PowerShell and waits. Exit code 0: standard output, decoded and trimmed.
// Any other exit code: standard error, decoded and trimmed, or "the TCP setting could not be
// read or changed" when that is empty. "could not run PowerShell: <runner error>" when it could
// not be run.
[[nodiscard]] Result<std::string> run_tcp_powershell(std::string_view script);

// The provider of the `Internet` template as PowerShell prints it, trimmed; "Windows reported no
// congestion provider for the Internet template" when it prints nothing.
[[nodiscard]] Result<std::string> read_tcp_congestion_provider();

// Sets the template's provider, then reads the `Internet` template back: success when it reports
// `provider` (ASCII case ignored), else "TCP congestion provider could not be verified; the
// snapshot was retained".
[[nodiscard]] Status set_tcp_congestion_provider(std::string_view setting_name,
                                                 std::string_view provider);

// Refuses a build without BBR2 ("this Windows build does not offer BBR2 - it arrived with
// Windows 11", also when the probe fails) before anything is recorded; records the provider,
// then sets BBR2 unless it is set already. All under the store's lock.
[[nodiscard]] TweakOutcome apply_tcp_congestion_bbr(const std::filesystem::path& store_path);

// Sets the recorded provider again and verifies it, then removes the snapshot.
[[nodiscard]] TweakOutcome rollback_tcp_congestion_bbr(const std::filesystem::path& store_path);

}  // namespace zintrel
