// The tweak `network_latency`: TCP acknowledgements without delay and no packet buffering
// (Nagle) for the first network adapter that is up. It sets the adapter's TcpAckFrequency and
// TCPNoDelay to DWORD 1 under its TCP/IP interface key in HKLM, having recorded both values
// (absent ones as absent) in the rollback store. The engine runs the apply inside the network
// guard.
#pragma once

#include <filesystem>

#include "rollback/tweak_sequences.h"

namespace zintrel {

// Finds the adapter with PowerShell (exit code and standard error are not consulted; the
// trimmed output is the interface GUID as printed), then reads, records and writes under the
// store's lock. Errors: "could not enumerate network adapters: <runner error>", "no active
// network adapter found", a registry read's text, save_snapshot's texts (a GUID that is not one
// fails its validation), a verified write's text (the snapshot stays).
[[nodiscard]] TweakOutcome apply_network_latency(const std::filesystem::path& store_path);

// Restores both recorded values in order ("unexpected snapshot type for the network latency
// tweak" for a snapshot that is not a Composite), then removes the snapshot.
[[nodiscard]] TweakOutcome rollback_network_latency(const std::filesystem::path& store_path);

}  // namespace zintrel
