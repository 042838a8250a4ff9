// The network guard: two tweaks change how the machine talks to the network (`network_latency`
// and `tcp_congestion_bbr`). Around their apply, and no other, the guard checks that a network
// that answered before the change still answers after it; when it stopped answering, the tweak
// is rolled back at once and the apply fails with a text that says so.
//
// The guard runs inside `apply_tweak_by_id`, in whichever process applies the tweak, with the
// tweak's applier as `apply` and `rollback_tweak_by_id` for the same id and store as `rollback`.
// The guard writes no audit entry of its own: the rollback writes its `tweak-reverted` entry
// while the guard runs, and the engine writes `tweak-applied` with the guard's outcome once the
// guard has returned, so a put-back apply reads in the log as `tweak-reverted` followed by a
// failed `tweak-applied` carrying the guard's text.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "rollback/tweak_sequences.h"

namespace zintrel {

// Where the probes connect, as "host:port" texts, tried in this order. The second is a built-in
// setting: a well-known public site that answers on port 443.
struct ProbeTargets {
  std::string first = "1.1.1.1:443";  // a public DNS resolver
  std::string second = "www.microsoft.com:443";
};

// Addresses tried per target, the connection time-out per address, and the pause before the
// second probe after the change.
inline constexpr std::size_t kMaxProbeAddressesPerTarget = 4;
inline constexpr std::chrono::milliseconds kProbeConnectTimeout{2000};
inline constexpr std::chrono::milliseconds kProbeRecheckPause{500};

// The built-in targets.
ProbeTargets default_probe_targets();

// True when a TCP connection to one of the targets could be made. The first target's resolved
// addresses are tried in order, at most 4, each with a 2 s time-out; the second target is
// resolved and tried the same way only when none of them connected. A target whose name does
// not resolve counts as not connected; apart from that the probe cannot fail. A connection is
// closed as soon as it is made and no data is sent. Blocks the calling thread: at most 8
// attempts of 2 s, plus name resolution.
bool network_reachable(const ProbeTargets& targets = default_probe_targets());

// Whether the tweak with this id is applied inside the guard.
bool is_network_guarded(std::string_view id);

// Runs `apply` for the tweak `id`. For an id that is not guarded that is all: no probe is made.
// For a guarded id:
//   1. `reachable` is asked once before `apply` runs;
//   2. when `apply` fails, or the network was not reachable before, `apply`'s outcome stands;
//   3. otherwise `reachable` is asked again; if it says no, `sleep` pauses 500 ms and it is asked
//      once more;
//   4. if it still says no, `rollback` runs, and the apply fails with "the connection stopped
//      responding after this change, so it was put back exactly as it was" when the rollback
//      succeeded, or "the connection stopped responding after this change and putting it back
//      failed - use Restore All" when it failed. The rollback's own error text is not part of
//      the result; the rollback records it in its audit entry.
// `apply` must have released the rollback store's lock when it returns: the rollback takes it anew.
[[nodiscard]] TweakOutcome apply_with_network_guard(
    std::string_view id, const std::function<TweakOutcome()>& apply,
    const std::function<TweakOutcome()>& rollback, const std::function<bool()>& reachable,
    const std::function<void(std::chrono::milliseconds)>& sleep);

// The same, probing the built-in targets with `network_reachable` and pausing for real.
[[nodiscard]] TweakOutcome apply_with_network_guard(std::string_view id,
                                                    const std::function<TweakOutcome()>& apply,
                                                    const std::function<TweakOutcome()>& rollback);

}  // namespace zintrel
