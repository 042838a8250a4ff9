// Event-tracing seam: the calls that run a real-time trace session and read it (ControlTraceW,
// StartTraceW, EnableTraceEx2, OpenTraceW, ProcessTrace, CloseTrace) and the performance counter
// its time stamps come from, in Windows terms: each call gives the Windows status (0 for
// success) and handles are the 64-bit values Windows hands out. The records are laid out by us:
// the properties block byte for byte as 64-bit Windows reads it, and an event as the fields of
// EVENT_RECORD a consumer reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/guid.h"

namespace zintrel::platform {

using TraceSessionHandle = std::uint64_t;
using TraceReaderHandle = std::uint64_t;

// What OpenTraceW gives when it cannot open the reader (INVALID_PROCESSTRACE_HANDLE).
inline constexpr TraceReaderHandle kInvalidTraceReader = ~std::uint64_t{0};

// Where EVENT_TRACE_PROPERTIES keeps the fields a session's owner sets (64-bit layout, every
// field an unsigned 32-bit integer), and the values of its flags.
namespace trace_properties {
inline constexpr std::size_t kRecordSize = 120;
inline constexpr std::size_t kWnodeBufferSize = 0;
inline constexpr std::size_t kWnodeClientContext = 40;
inline constexpr std::size_t kWnodeFlags = 44;
inline constexpr std::size_t kLogFileMode = 64;
inline constexpr std::size_t kFlushTimer = 68;
inline constexpr std::size_t kLoggerNameOffset = 116;

inline constexpr std::uint32_t kWnodeFlagTracedGuid = 0x00020000;  // WNODE_FLAG_TRACED_GUID
inline constexpr std::uint32_t kRealTimeMode = 0x00000100;         // EVENT_TRACE_REAL_TIME_MODE
}  // namespace trace_properties

// The block both session calls take and write into: the record, then room for the session
// name (up to 63 UTF-16 units and the terminating zero). Aligned as the record.
struct alignas(8) TracePropertiesBlock {
  std::array<std::uint8_t, 248> bytes{};
};

// The providers of the two graphics stacks whose present events a frame counter reads, and the
// ids of those events.
inline constexpr Guid kDxgiProvider{
    0xCA11C036, 0x0102, 0x4A2D, {0xA6, 0xAD, 0xF0, 0x3C, 0xFE, 0xD5, 0xD3, 0xC9}};
inline constexpr std::uint16_t kDxgiPresentEventId = 42;
inline constexpr Guid kD3d9Provider{
    0x783ACA0A, 0x790E, 0x4D7F, {0x84, 0x51, 0xAA, 0x85, 0x05, 0x11, 0xC6, 0xB9}};
inline constexpr std::uint16_t kD3d9PresentEventId = 1;

// One event of a session, as the reader's callback receives it.
struct TraceEvent {
  Guid provider;                 // EventHeader.ProviderId
  std::uint16_t id = 0;          // EventHeader.EventDescriptor.Id
  std::uint32_t process_id = 0;  // EventHeader.ProcessId
  std::int64_t timestamp = 0;    // EventHeader.TimeStamp, in the session's clock
};

// Receives a reader's events: called on the thread that runs process_trace, once per event. A
// null event stands for a callback the system made without a record. Nothing may propagate out
// of it into the trace system.
class TraceEventSink {
 public:
  virtual void on_event(const TraceEvent* event) noexcept = 0;

 protected:
  ~TraceEventSink() = default;
};

// ControlTraceW with EVENT_TRACE_CONTROL_STOP: stops `session`, or with session 0 the session
// named `name`, whichever process started it. Windows writes the session's figures into
// `properties`.
std::uint32_t stop_trace_session(TraceSessionHandle session, const std::u16string& name,
                                 TracePropertiesBlock& properties);

// StartTraceW: starts the session `name` as `properties` describe it; on success `session`
// holds its handle. A name Windows already runs a session under gives ERROR_ALREADY_EXISTS.
std::uint32_t start_trace_session(TraceSessionHandle& session, const std::u16string& name,
                                  TracePropertiesBlock& properties);

// EnableTraceEx2 with EVENT_CONTROL_CODE_ENABLE_PROVIDER at `level`, both keyword masks 0, no
// time-out and no enable parameters.
std::uint32_t enable_trace_provider(TraceSessionHandle session, const Guid& provider,
                                    std::uint8_t level);

// OpenTraceW on the real-time session `name` in event-record mode, its events going to `sink`;
// kInvalidTraceReader when it cannot be opened. `name` and `sink` must outlive the reader.
TraceReaderHandle open_trace_reader(const std::u16string& name, TraceEventSink& sink);

// ProcessTrace on one reader, no start or end time: delivers the session's events until the
// session stops or the reader is closed, then gives the status.
std::uint32_t process_trace(TraceReaderHandle reader);

// CloseTrace.
std::uint32_t close_trace_reader(TraceReaderHandle reader);

// QueryPerformanceFrequency, in ticks per second; nullopt when the call fails.
std::optional<std::int64_t> performance_frequency();

// QueryPerformanceCounter: now, in ticks of that frequency.
std::int64_t performance_counter();

}  // namespace zintrel::platform
