/*
 * Starts and stops the frame counter's real-time trace session. A start clears a leftover session
 * of the same name, starts a new one, enables both providers, opens a reader bound to a
 * FrameTraceSink and runs ProcessTrace on a thread from the given starter. When a later step
 * fails, it undoes the steps already taken. Events reach the store on that thread through
 * FrameTraceSink::on_event.
 */
#include "fps/frame_trace.h"

#include <chrono>
#include <cstring>
#include <future>

namespace zintrel {
namespace {

namespace layout = platform::trace_properties;

constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint8_t kVerboseLevel = 5;
// A reader still running after this wait counts as started; one that has returned by then is a
// failed start.
constexpr auto kReaderGrace = std::chrono::milliseconds(250);

constexpr char kNeedsAdministrator[] =
    "Measuring frame rate needs a system trace session, which Windows only grants to an "
    "administrator. Restart Zintrel as administrator to use it.";

struct Provider {
  const char* name;
  platform::Guid id;
};

constexpr Provider kProviders[] = {{"DXGI", platform::kDxgiProvider},
                                   {"Direct3D 9", platform::kD3d9Provider}};

// memcpy writes the value's bytes at any offset of the byte array without needing an aligned or
// typed store.
void put_u32(platform::TracePropertiesBlock& block, std::size_t offset, std::uint32_t value) {
  std::memcpy(block.bytes.data() + offset, &value, sizeof(value));
}

// The status is ignored: the first stop targets a session that may not exist, and the others
// target one already being given up.
void stop_session(platform::TraceSessionHandle handle, const std::u16string& name) {
  platform::TracePropertiesBlock properties = make_trace_properties();
  (void)platform::stop_trace_session(handle, name, properties);
}

// The caller's text ends in "(error ", so "... (error " with 2 gives "... (error 2).".
std::string with_status(const std::string& text, std::uint32_t status) {
  return text + std::to_string(status) + ").";
}

}  // namespace

platform::TracePropertiesBlock make_trace_properties() {
  platform::TracePropertiesBlock block;
  put_u32(block, layout::kWnodeBufferSize, static_cast<std::uint32_t>(block.bytes.size()));
  put_u32(block, layout::kWnodeClientContext, 1);
  put_u32(block, layout::kWnodeFlags, layout::kWnodeFlagTracedGuid);
  put_u32(block, layout::kLogFileMode, layout::kRealTimeMode);
  put_u32(block, layout::kFlushTimer, 1);
  put_u32(block, layout::kLoggerNameOffset, layout::kRecordSize);
  // The name with its terminator must fit after the record, which is where the logger-name offset
  // written above points.
  static_assert(layout::kRecordSize + sizeof(kFrameTraceSessionName) <=
                sizeof(platform::TracePropertiesBlock::bytes));
  std::memcpy(block.bytes.data() + layout::kRecordSize, kFrameTraceSessionName,
              sizeof(kFrameTraceSessionName));
  return block;
}

void FrameTraceSink::on_event(const platform::TraceEvent* event) noexcept {
  on_trace_event(event, store_);
}

Result<FrameTraceSession> start_frame_trace(FrameTimeStore& store, ThreadStarter start_thread) {
  FrameTraceSession session;
  // Heap-held so the name keeps its address when the session is moved out in the Result.
  session.logger_name = std::make_unique<std::u16string>(kFrameTraceSessionName);
  const std::u16string& name = *session.logger_name;

  // A session of this name may be left by a run that ended without stopping it.
  stop_session(0, name);

  platform::TracePropertiesBlock properties = make_trace_properties();
  const std::uint32_t started =
      platform::start_trace_session(session.session_handle, name, properties);
  if (started == kAccessDenied) return Fail(kNeedsAdministrator);
  if (started != 0)
    return Fail(with_status("Windows refused to start the trace session (error ", started));

  // A provider that fails stops the session already started, so no named session is left running.
  for (const Provider& provider : kProviders) {
    const std::uint32_t enabled =
        platform::enable_trace_provider(session.session_handle, provider.id, kVerboseLevel);
    if (enabled != 0) {
      stop_session(session.session_handle, name);
      return Fail(with_status(
          std::string("Windows refused to enable the ") + provider.name + " provider (error ",
          enabled));
    }
  }

  session.sink = std::make_unique<FrameTraceSink>(store);
  session.trace_handle = platform::open_trace_reader(name, *session.sink);
  if (session.trace_handle == platform::kInvalidTraceReader) {
    stop_session(session.session_handle, name);
    return Fail("Windows refused to open the trace session for reading.");
  }

  // The one message: the status ProcessTrace ended with. A send after the wait went nowhere.
  auto channel = std::make_shared<std::promise<std::uint32_t>>();
  // The promise is shared with the thread because set_value runs when process_trace returns,
  // possibly long after this function has returned.
  std::future<std::uint32_t> ended = channel->get_future();
  const platform::TraceReaderHandle reader = session.trace_handle;
  auto thread = start_thread(
      "fps-etw", 0, [channel, reader] { channel->set_value(platform::process_trace(reader)); });
  if (!thread.ok()) {
    stop_session(session.session_handle, name);
    (void)platform::close_trace_reader(reader);
    return Fail("could not start the trace reader: " + thread.error().text());
  }
  session.consumer_thread = std::move(*thread);

  // A reader that has ended has a finished thread, so the join returns at once; only then are the
  // session stopped and the reader closed.
  if (ended.wait_for(kReaderGrace) == std::future_status::ready) {
    const std::uint32_t status = ended.get();
    session.consumer_thread.join();
    stop_session(session.session_handle, name);
    (void)platform::close_trace_reader(reader);
    return Fail(with_status("the trace reader stopped immediately (error ", status));
  }
  return session;
}

// Also works on a default session, where no name skips the stop. The name and sink are released
// only after the join, as the reader thread may use them until it ends.
void stop_frame_trace(FrameTraceSession& session) {
  if (session.logger_name) stop_session(session.session_handle, *session.logger_name);
  (void)platform::close_trace_reader(session.trace_handle);
  if (session.consumer_thread.joinable()) session.consumer_thread.join();
  session.logger_name.reset();
  session.sink.reset();
}

}  // namespace zintrel
