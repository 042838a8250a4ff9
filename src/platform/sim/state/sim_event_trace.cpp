/*
 * Gives the event-trace state's default document, and maps provider GUIDs to and from the names
 * the state stores.
 */
#include "platform/sim/state/sim_event_trace.h"

#include "common/json.h"
#include "platform/event_trace.h"

namespace zintrel::platform::sim {
namespace {

// The provider of every session's header event (EventTraceGuid).
constexpr Guid kEventTraceProvider{
    0x68FDD900, 0x4A3E, 0x11D1, {0x84, 0xF4, 0x00, 0x00, 0xF8, 0x04, 0x64, 0xE3}};

}  // namespace

// Handles start at 1. The counter runs at 10,000,000 ticks a second, and a null "ticks" lets it
// follow the clock.
Json default_event_trace_state() {
  return Json{{"sessions", Json::array()},
              {"next_handle", 1},
              {"faults", Json::object()},
              {"counter", {{"frequency", 10'000'000}, {"ticks", nullptr}}},
              {"presenters", Json::array()}};
}

// Every GUID other than the two present providers is named "other", the header provider included.
std::string trace_provider_name(const Guid& provider) {
  if (provider == kDxgiProvider) return "dxgi";
  if (provider == kD3d9Provider) return "d3d9";
  return "other";
}

std::optional<Guid> trace_provider_of(const std::string& name) {
  if (name == "dxgi") return kDxgiProvider;
  if (name == "d3d9") return kD3d9Provider;
  // "other" maps back to the header provider only. An unknown GUID saved as "other" therefore
  // reads back as that provider.
  if (name == "other") return kEventTraceProvider;
  return std::nullopt;
}

}  // namespace zintrel::platform::sim
