/*
 * Wraps the apply of the network-changing tweaks in a reachability check. Each target probe
 * resolves a "host:port" text and tries a TCP connection to a few of its addresses.
 * network_reachable accepts either target. apply_with_network_guard probes before the apply, after
 * it, and once more after a pause. If the network answered before and stops answering after, it
 * calls the supplied rollback. The short overload adds the real probe and a real sleep, so tests
 * can pass their own.
 */
#include "tweaks/network_guard.h"

#include <algorithm>
#include <thread>

#include "platform/net.h"

namespace zintrel {
namespace {

constexpr char kPutBack[] =
    "the connection stopped responding after this change, so it was put back exactly as it was";
constexpr char kPutBackFailed[] =
    "the connection stopped responding after this change and putting it back failed - use "
    "Restore All";

// Resolution failure counts as no answer. Addresses are tried in the resolver's order, and the
// first connection that succeeds ends the loop. With 6 resolved addresses, min(6, 4) = 4 are
// tried.
bool target_answers(const std::string& target) {
  const auto addresses = platform::resolve_socket_addresses(target);
  if (!addresses.ok()) return false;
  const std::size_t count = std::min(addresses->size(), kMaxProbeAddressesPerTarget);
  for (std::size_t i = 0; i < count; ++i) {
    if (platform::connect_and_close((*addresses)[i], kProbeConnectTimeout).ok()) return true;
  }
  return false;
}

}  // namespace

ProbeTargets default_probe_targets() { return {}; }

bool network_reachable(const ProbeTargets& targets) {
  // `||` short-circuits, so the second target is resolved and probed only when the first gave no
  // connection.
  return target_answers(targets.first) || target_answers(targets.second);
}

bool is_network_guarded(std::string_view id) {
  return id == "network_latency" || id == "tcp_congestion_bbr";
}

TweakOutcome apply_with_network_guard(std::string_view id,
                                      const std::function<TweakOutcome()>& apply,
                                      const std::function<TweakOutcome()>& rollback,
                                      const std::function<bool()>& reachable,
                                      const std::function<void(std::chrono::milliseconds)>& sleep) {
  // Unguarded ids skip every probe, so their outcome is exactly apply's.
  if (!is_network_guarded(id)) return apply();

  // This must be measured before apply runs. The change itself may be what stops the network
  // answering.
  const bool reachable_before = reachable();
  TweakOutcome outcome = apply();
  // A network that was already down says nothing about this change.
  if (!outcome.ok() || !reachable_before) return outcome;

  // Example: reachable before, apply ok, first probe false, pause, second probe true. The apply's
  // success is returned and no rollback runs.
  if (reachable()) return outcome;
  // One miss right after the change can be the adapter settling; give it a moment.
  sleep(kProbeRecheckPause);
  if (reachable()) return outcome;

  // Only whether the rollback succeeded is checked. Its error text is dropped, and either way the
  // apply is reported as failed.
  if (rollback().ok()) return Fail(kPutBack);
  return Fail(kPutBackFailed);
}

TweakOutcome apply_with_network_guard(std::string_view id,
                                      const std::function<TweakOutcome()>& apply,
                                      const std::function<TweakOutcome()>& rollback) {
  return apply_with_network_guard(
      id, apply, rollback, [] { return network_reachable(); },
      [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); });
}

}  // namespace zintrel
