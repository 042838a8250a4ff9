// The simulated PC's event tracing: the trace sessions Windows runs (kept in the PC's state, so a
// session outlives the process that started it, as on Windows), the programs that present
// frames, a fault switch for each call a session's owner makes, and the performance counter.
// The event-tracing seam reads and changes it; tests write it to fix what a run sees.
//
//   event-trace.json
//     {"sessions": [{
//        "name": "...",              // the name the session was started under
//        "handle": <u64>,            // what StartTraceW gave
//        "providers": [{"provider": "dxgi" | "d3d9" | "other", "level": <u8>}, ...]}, ...],
//      "next_handle": <u64>,         // the handle the next start gives
//      "faults": {                   // each optional; a status is what the call then answers
//        "stop": <u32>,              //   ControlTraceW, which then stops nothing
//        "start": <u32>,             //   StartTraceW, which then starts nothing
//        "enable": {"dxgi": <u32>, "d3d9": <u32>},  // EnableTraceEx2 for that provider
//        "open": <bool>,             //   true: OpenTraceW gives the invalid handle
//        "process": <u32>},          //   ProcessTrace ends at once with this status
//      "counter": {
//        "frequency": <i64> | null,  // what QueryPerformanceFrequency gives; null: it fails
//        "ticks": <i64> | null},     // the counter's value; null: it runs with the clock
//      "presenters": [{
//        "pid": <u32>,
//        "provider": "dxgi" | "d3d9" | "other",
//        "id": <u16>,                // optional: the event id, by default the provider's
//                                    // present id (DXGI 42, Direct3D 9 1; "other" 42)
//        "ticks": [<i64>, ...]       // one event at each of these counter values, in order;
//                                    // appending to the list presents again
//        | "rate": <number>},        // or this many a second from when the reader sees it,
//                                    // as far as the counter has come
//      ...]}
//
// Without administrator rights StartTraceW and ControlTraceW give ERROR_ACCESS_DENIED (5). A
// running reader delivers, besides the presenters' events, the session's header event first
// and after each DXGI or Direct3D 9 present that provider's next event id, as Windows does.
#pragma once

#include <optional>
#include <string>

#include "common/json_write.h"
#include "platform/guid.h"

namespace zintrel::platform::sim {

inline constexpr char kEventTraceState[] = "event-trace";

// No session, no presenter, no fault, a 10 MHz counter that runs with the clock.
Json default_event_trace_state();

// "dxgi", "d3d9" or "other": how the state names a provider.
std::string trace_provider_name(const Guid& provider);

// The provider a state names ("other": the session header's provider); nullopt for a name it
// does not know.
std::optional<Guid> trace_provider_of(const std::string& name);

}  // namespace zintrel::platform::sim
