// The frame counter's trace session: a real-time session of Windows with the DXGI and Direct3D 9
// providers, read on a thread of its own ("fps-etw") whose callback feeds the frame-time store.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "common/result.h"
#include "common/system_error.h"
#include "fps/frame_time_store.h"
#include "platform/event_trace.h"
#include "platform/threads.h"

namespace zintrel {

// The name Windows knows the session by, whichever process started it.
inline constexpr char16_t kFrameTraceSessionName[] = u"ZintrelFrameCounter";

// The properties block of every stop and start: the record with buffer size 248, client context
// 1 (time stamps from the performance counter), the traced-GUID flag, real-time mode, a flush
// every second and the name at offset 120; every other field 0, so Windows' defaults hold.
platform::TracePropertiesBlock make_trace_properties();

// Hands the reader's events to the store's callback.
class FrameTraceSink final : public platform::TraceEventSink {
 public:
  explicit FrameTraceSink(FrameTimeStore& store) : store_(store) {}
  void on_event(const platform::TraceEvent* event) noexcept override;

 private:
  FrameTimeStore& store_;
};

// One running capture.
struct FrameTraceSession {
  // The session name, zero-terminated, kept alive (and in place) for the reader.
  std::unique_ptr<std::u16string> logger_name;
  platform::TraceSessionHandle session_handle = 0;
  platform::TraceReaderHandle trace_handle = platform::kInvalidTraceReader;
  platform::Thread consumer_thread;  // "fps-etw", running ProcessTrace
  std::unique_ptr<FrameTraceSink> sink;
};

// How the reader's thread is started (platform::Thread::spawn; tests put a failing one here).
using ThreadStarter = SysResult<platform::Thread> (*)(std::string name, std::size_t stack_size,
                                                      std::function<void()> body);

// Starts a capture into `store`: stops a session of the same name left by an earlier run, starts
// the session, enables DXGI then Direct3D 9 at level 5, opens the reader and starts its thread,
// then waits 250 ms: a reader that has ended by then is a failure. Every failure undoes what was
// started and gives its text (the administrator text when Windows denies the session).
[[nodiscard]] Result<FrameTraceSession> start_frame_trace(
    FrameTimeStore& store, ThreadStarter start_thread = &platform::Thread::spawn);

// Stops the session, closes the reader and waits for its thread to end. Failures are ignored.
void stop_frame_trace(FrameTraceSession& session);

}  // namespace zintrel
