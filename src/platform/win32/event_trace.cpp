// The event-tracing seam on Windows: the trace calls of advapi32 and the performance counter.
// The properties block is handed over as the EVENT_TRACE_PROPERTIES it is laid out as; the
// reader's callback turns each EVENT_RECORD into our event and hands it to the sink.
#include <windows.h>
// After windows.h, which they need.
#include <evntcons.h>
#include <evntrace.h>

#include <cstddef>
#include <cstring>

#include "platform/event_trace.h"

namespace zintrel::platform {
namespace {

namespace layout = trace_properties;

// The asserts tie the portable trace_properties layout to the real EVENT_TRACE_PROPERTIES: its
// size, each field offset the caller writes into and the two flag values. A mismatch stops the
// build instead of letting StartTraceW read fields at the wrong place.
static_assert(sizeof(EVENT_TRACE_PROPERTIES) == layout::kRecordSize);
static_assert(offsetof(EVENT_TRACE_PROPERTIES, Wnode.BufferSize) == layout::kWnodeBufferSize);
static_assert(offsetof(EVENT_TRACE_PROPERTIES, Wnode.ClientContext) == layout::kWnodeClientContext);
static_assert(offsetof(EVENT_TRACE_PROPERTIES, Wnode.Flags) == layout::kWnodeFlags);
static_assert(offsetof(EVENT_TRACE_PROPERTIES, LogFileMode) == layout::kLogFileMode);
static_assert(offsetof(EVENT_TRACE_PROPERTIES, FlushTimer) == layout::kFlushTimer);
static_assert(offsetof(EVENT_TRACE_PROPERTIES, LoggerNameOffset) == layout::kLoggerNameOffset);
static_assert(layout::kWnodeFlagTracedGuid == WNODE_FLAG_TRACED_GUID);
static_assert(layout::kRealTimeMode == EVENT_TRACE_REAL_TIME_MODE);
// The byte block must be at least as aligned as the struct, or the pointer as_properties hands to
// Windows would be misaligned.
static_assert(alignof(TracePropertiesBlock) >= alignof(EVENT_TRACE_PROPERTIES));
// Only the sizes need to match: the two converters below copy field by field, so member order and
// padding of Guid don't matter.
static_assert(sizeof(GUID) == sizeof(Guid));

// The block is used in place, not copied, so whatever StartTraceW or ControlTraceW writes back
// into the properties is visible in the caller's block.
EVENT_TRACE_PROPERTIES* as_properties(TracePropertiesBlock& block) {
  return reinterpret_cast<EVENT_TRACE_PROPERTIES*>(block.bytes.data());
}

// The W functions take the name as writable text; Windows only reads it.
LPWSTR as_name(const std::u16string& name) {
  return reinterpret_cast<LPWSTR>(const_cast<char16_t*>(name.c_str()));
}

// Data1 to Data3 are copied as numbers and the eight bytes of Data4 in one go, the same split the
// portable Guid keeps.
GUID as_windows_guid(const Guid& guid) {
  GUID out;
  out.Data1 = guid.data1;
  out.Data2 = guid.data2;
  out.Data3 = guid.data3;
  std::memcpy(out.Data4, guid.data4.data(), sizeof(out.Data4));
  return out;
}

Guid from_windows_guid(const GUID& guid) {
  Guid out;
  out.data1 = guid.Data1;
  out.data2 = guid.Data2;
  out.data3 = guid.Data3;
  std::memcpy(out.data4.data(), guid.Data4, out.data4.size());
  return out;
}

// Runs on the thread inside process_trace, once per record; UserContext is the pointer
// open_trace_reader put in logfile.Context.
void WINAPI deliver_event(PEVENT_RECORD record) {
  if (record == nullptr) return;  // without a record there is no sink to find either
  auto* sink = static_cast<TraceEventSink*>(record->UserContext);
  if (sink == nullptr) return;
  // The event lives on this stack frame, so the sink may use the pointer it gets only during
  // on_event.
  const TraceEvent event{
      .provider = from_windows_guid(record->EventHeader.ProviderId),
      .id = record->EventHeader.EventDescriptor.Id,
      .process_id = record->EventHeader.ProcessId,
      .timestamp = record->EventHeader.TimeStamp.QuadPart,
  };
  sink->on_event(&event);
}

}  // namespace

std::uint32_t stop_trace_session(TraceSessionHandle session, const std::u16string& name,
                                 TracePropertiesBlock& properties) {
  return ::ControlTraceW(session, as_name(name), as_properties(properties),
                         EVENT_TRACE_CONTROL_STOP);
}

// The caller's handle is written only on success; after a failed start it still holds what it held
// before.
std::uint32_t start_trace_session(TraceSessionHandle& session, const std::u16string& name,
                                  TracePropertiesBlock& properties) {
  TRACEHANDLE started = 0;
  const ULONG status = ::StartTraceW(&started, as_name(name), as_properties(properties));
  if (status == ERROR_SUCCESS) session = started;
  return status;
}

std::uint32_t enable_trace_provider(TraceSessionHandle session, const Guid& provider,
                                    std::uint8_t level) {
  const GUID id = as_windows_guid(provider);
  // The provider is enabled at the given level; both keyword masks, the timeout and the filter
  // parameters are passed as zero or null.
  return ::EnableTraceEx2(session, &id, EVENT_CONTROL_CODE_ENABLE_PROVIDER, level, 0, 0, 0,
                          nullptr);
}

TraceReaderHandle open_trace_reader(const std::u16string& name, TraceEventSink& sink) {
  EVENT_TRACE_LOGFILEW logfile{};
  logfile.LoggerName = as_name(name);
  // Real-time mode reads the live session rather than a log file; event-record mode makes Windows
  // call EventRecordCallback with full EVENT_RECORDs.
  logfile.ProcessTraceMode = PROCESS_TRACE_MODE_REAL_TIME | PROCESS_TRACE_MODE_EVENT_RECORD;
  logfile.EventRecordCallback = deliver_event;
  // Handed to the callback as each record's UserContext.
  logfile.Context = &sink;
  const TRACEHANDLE reader = ::OpenTraceW(&logfile);
  // The Windows failure value is mapped to kInvalidTraceReader, so callers compare against one
  // portable value.
  return reader == INVALID_PROCESSTRACE_HANDLE ? kInvalidTraceReader : reader;
}

// ProcessTrace blocks this thread and calls deliver_event for each record until the session ends
// or the reader is closed.
std::uint32_t process_trace(TraceReaderHandle reader) {
  TRACEHANDLE handles[] = {reader};
  return ::ProcessTrace(handles, 1, nullptr, nullptr);
}

std::uint32_t close_trace_reader(TraceReaderHandle reader) { return ::CloseTrace(reader); }

// Empty when the system reports no performance counter; the frequency is the counter's ticks per
// second, used to turn performance_counter readings into time.
std::optional<std::int64_t> performance_frequency() {
  LARGE_INTEGER frequency{};
  if (!::QueryPerformanceFrequency(&frequency)) return std::nullopt;
  return frequency.QuadPart;
}

// The call's result is not checked; if it failed the reading would stay zero.
std::int64_t performance_counter() {
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  return now.QuadPart;
}

}  // namespace zintrel::platform
