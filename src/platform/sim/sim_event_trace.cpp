// Event tracing on the simulated PC. Sessions live in event-trace.json, like every other part of
// the PC that outlives a process; a reader lives in the process that opened it, as on Windows,
// and its ProcessTrace delivers the presenters' events as the PC's counter reaches them,
// looking at the state again every few milliseconds until its session stops or it is closed.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "common/utf.h"
#include "platform/event_trace.h"
#include "platform/process.h"
#include "platform/sim/sim_error_codes.h"
#include "platform/sim/state/sim_event_trace.h"
#include "platform/sim/state/sim_pc.h"

namespace zintrel::platform {
namespace {

using sim_error::kAccessDenied;
using sim_error::kAlreadyExists;
using sim_error::kCancelled;
using sim_error::kInstanceNotFound;
using sim_error::kInvalidHandle;
using sim_error::kInvalidParameter;

// Ticks per second used when the state's counter has no integer frequency, and by counter_ticks
// also when the stored frequency is zero or negative.
constexpr std::int64_t kDefaultFrequency = 10'000'000;
// How long process_trace waits for a close between readings of the state. A close wakes it at
// once, but new events can take up to one interval plus a read to arrive.
constexpr auto kPollInterval = std::chrono::milliseconds(5);

using sim::kEventTraceState;

// Lossy, so a name that is not valid UTF-16 still gives text to compare and store, and no failure.
std::string name_text(const std::u16string& name) { return utf16_to_utf8_lossy(name); }

// A fault set under "faults" in the state is an unsigned integer that the caller returns as its
// status in place of its own checks. A missing, negative or non-integer entry means no fault.
std::optional<std::uint32_t> fault(const Json& state, const char* key) {
  const Json faults = state.value("faults", Json::object());
  const auto it = faults.find(key);
  if (it == faults.end() || !it->is_number_unsigned()) return std::nullopt;
  return it->get<std::uint32_t>();
}

// Copies four bytes at `offset` in host byte order through memcpy, so no alignment is needed. The
// offset must leave four bytes inside the block.
std::uint32_t read_u32(const TracePropertiesBlock& block, std::size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, block.bytes.data() + offset, sizeof(value));
  return value;
}

// What Windows checks of a block before it starts a session under it.
bool describes_real_time_session(const TracePropertiesBlock& block, const std::u16string& name) {
  namespace layout = trace_properties;
  // name_bytes counts the terminating NUL: a name of 2 UTF-16 units needs 6 bytes.
  const std::size_t offset = read_u32(block, layout::kLoggerNameOffset);
  const std::size_t name_bytes = (name.size() + 1) * sizeof(char16_t);
  // The stated buffer size must equal the block's real size, the traced-GUID flag and real-time
  // mode must both be set, and the name must start past the fixed record and fit, NUL included,
  // inside the block.
  return read_u32(block, layout::kWnodeBufferSize) == block.bytes.size() &&
         (read_u32(block, layout::kWnodeFlags) & layout::kWnodeFlagTracedGuid) != 0 &&
         (read_u32(block, layout::kLogFileMode) & layout::kRealTimeMode) != 0 &&
         offset >= layout::kRecordSize && offset + name_bytes <= block.bytes.size();
}

// As a side effect, this replaces a missing or non-array "sessions" with an empty array. Callers
// can then compare against state["sessions"].end() and erase through the iterator. The first match
// is returned.
Json::iterator find_session(Json& state, const std::function<bool(const Json&)>& matches) {
  Json& sessions = state["sessions"];
  if (!sessions.is_array()) sessions = Json::array();
  for (auto it = sessions.begin(); it != sessions.end(); ++it) {
    if (matches(*it)) return it;
  }
  return sessions.end();
}

// An exact, case-sensitive comparison of the UTF-8 name, made on a copy so the state is left
// untouched.
bool session_named(const Json& state, const std::string& name) {
  const Json sessions = state.value("sessions", Json::array());
  for (const Json& session : sessions) {
    if (session.value("name", "") == name) return true;
  }
  return false;
}

// The stored value is returned even when it is zero or negative; counter_ticks guards against
// those, but this function does not.
std::int64_t counter_frequency(const Json& state) {
  const Json counter = state.value("counter", Json::object());
  const auto it = counter.find("frequency");
  return it != counter.end() && it->is_number_integer() ? it->get<std::int64_t>()
                                                        : kDefaultFrequency;
}

// Stored ticks pin the counter to a fixed value. Otherwise the value comes from the steady clock:
// for example, 2.5 s at 10,000,000 per second gives 25,000,000 ticks.
std::int64_t counter_ticks(const Json& state) {
  const Json counter = state.value("counter", Json::object());
  const auto it = counter.find("ticks");
  if (it != counter.end() && it->is_number_integer()) return it->get<std::int64_t>();
  const std::int64_t frequency = counter_frequency(state);
  const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  const double seconds = std::chrono::duration<double>(since_start).count();
  return static_cast<std::int64_t>(
      seconds * static_cast<double>(frequency > 0 ? frequency : kDefaultFrequency));
}

// A reader of this process: the session it reads and where its events go.
struct Reader {
  // The session name as UTF-8. Only its existence is checked again on each poll.
  std::string session;
  // Not owned: the sink given to open_trace_reader must outlive every process_trace call on this
  // reader.
  TraceEventSink* sink = nullptr;
  std::mutex mutex;
  // Notified by close_trace_reader so that a waiting process_trace wakes before its poll interval
  // ends.
  std::condition_variable changed;
  // Set once, under `mutex`, by close_trace_reader.
  bool closed = false;
};

// The readers this process has open, as Windows keeps them per process.
class Readers {
 public:
  // One table for the whole process, made on first use; a function-local static's start-up is
  // thread-safe by the language.
  static Readers& of_process() {
    static Readers readers;
    return readers;
  }

  // Handles count up from 0x1000, one per add, so a handle taken out by close is not given out
  // again while the counter keeps rising.
  TraceReaderHandle add(std::shared_ptr<Reader> reader) {
    std::lock_guard lock(mutex_);
    const TraceReaderHandle handle = next_++;
    open_.emplace(handle, std::move(reader));
    return handle;
  }

  // Returns shared ownership, so a reader stays alive for a running process_trace even after
  // close_trace_reader has taken it out of the table.
  std::shared_ptr<Reader> find(TraceReaderHandle handle) {
    std::lock_guard lock(mutex_);
    const auto it = open_.find(handle);
    return it == open_.end() ? nullptr : it->second;
  }

  // Removes the reader from the table, so a second close of the same handle finds nothing and gets
  // kInvalidHandle.
  std::shared_ptr<Reader> take(TraceReaderHandle handle) {
    std::lock_guard lock(mutex_);
    const auto it = open_.find(handle);
    if (it == open_.end()) return nullptr;
    std::shared_ptr<Reader> reader = std::move(it->second);
    open_.erase(it);
    return reader;
  }

 private:
  std::mutex mutex_;
  std::map<TraceReaderHandle, std::shared_ptr<Reader>> open_;
  TraceReaderHandle next_ = 0x1000;
};

// How far the reader has come with one presenter.
struct PresenterProgress {
  // The next index into the presenter's "ticks" array. Entries that were skipped for not being
  // integers are counted too.
  std::size_t delivered = 0;             // given ticks already delivered
  // Empty until the presenter is first seen; then it is set to the counter's value at that moment,
  // so no backlog is delivered.
  std::optional<std::int64_t> next_due;  // a rate presenter's next time stamp
};

// Lives for one process_trace call and keeps progress for each presenter by its index in the
// "presenters" array. Reordering that array between polls therefore mixes up progress.
class EventSource {
 public:
  explicit EventSource(TraceEventSink& sink) : sink_(sink) {}

  // Delivered once, before any present, as an event of provider "other" with id 0 and process 0.
  void deliver_header() {
    deliver({.provider = *sim::trace_provider_of("other"), .id = 0, .process_id = 0});
  }

  // Delivers every event the presenters have due by the counter's value now.
  void deliver_due(const Json& state) {
    const Json presenters = state.value("presenters", Json::array());
    if (!presenters.is_array()) return;
    // Grows only: when presenters disappear, their progress entries stay unused.
    if (progress_.size() < presenters.size()) progress_.resize(presenters.size());
    const std::int64_t now = counter_ticks(state);
    const std::int64_t frequency = counter_frequency(state);
    for (std::size_t i = 0; i < presenters.size(); ++i) {
      const Json& presenter = presenters[i];
      const auto provider = sim::trace_provider_of(presenter.value("provider", "dxgi"));
      if (!provider) continue;
      // A D3D9 presenter defaults to the D3D9 present id and any other to the DXGI one; a
      // presenter's "id" overrides either.
      const std::uint16_t present_id =
          *provider == kD3d9Provider ? kD3d9PresentEventId : kDxgiPresentEventId;
      TraceEvent event{.provider = *provider,
                       .id = presenter.value("id", present_id),
                       .process_id = presenter.value("pid", 0u)};
      PresenterProgress& progress = progress_[i];
      // Given ticks are delivered regardless of the counter: all of them on the first poll, and
      // entries appended later on later polls.
      if (const auto ticks = presenter.find("ticks"); ticks != presenter.end()) {
        // A "ticks" entry that is not an array silences the presenter; its "rate" is then not
        // consulted either.
        if (!ticks->is_array()) continue;
        for (; progress.delivered < ticks->size(); ++progress.delivered) {
          const Json& tick = (*ticks)[progress.delivered];
          if (!tick.is_number_integer()) continue;
          event.timestamp = tick.get<std::int64_t>();
          deliver_present(event);
        }
      } else if (const double rate = presenter.value("rate", 0.0); rate > 0) {
        // The step is truncated. With frequency 10,000,000 and rate 60, step = 166,666 ticks. A
        // rate above the frequency gives a step of 0, which the loop treats as 1.
        const auto step = static_cast<std::int64_t>(static_cast<double>(frequency) / rate);
        if (!progress.next_due) progress.next_due = now;
        // Every due time up to now is delivered. After a 0.5 s gap at 60 per second, about 30
        // presents come in one burst.
        for (; *progress.next_due <= now; *progress.next_due += step > 0 ? step : 1) {
          event.timestamp = *progress.next_due;
          deliver_present(event);
        }
      }
    }
  }

 private:
  // The sink receives a pointer to this event, which is valid only during the call.
  void deliver(const TraceEvent& event) { sink_.on_event(&event); }

  // A present of a graphics provider comes with that provider's next event, as a real session
  // carries far more than the presents.
  void deliver_present(TraceEvent event) {
    // The follow-up event carries id + 1 from the same provider and process; events of other
    // providers are delivered alone.
    deliver(event);
    if (event.provider != kDxgiProvider && event.provider != kD3d9Provider) return;
    event.id = static_cast<std::uint16_t>(event.id + 1);
    deliver(event);
  }

  TraceEventSink& sink_;
  std::vector<PresenterProgress> progress_;
};

}  // namespace

// Checks run in this order: the "stop" fault, then elevation, then the session, found by handle
// or, when the handle is 0, by name. The properties block is not read.
std::uint32_t stop_trace_session(TraceSessionHandle session, const std::u16string& name,
                                 TracePropertiesBlock& properties) {
  (void)properties;
  std::uint32_t status = 0;
  const Status changed = sim::update_state(kEventTraceState, [&](Json& state) -> Status {
    if (const auto set = fault(state, "stop")) {
      status = *set;
    } else if (!is_process_elevated()) {
      status = kAccessDenied;
    } else {
      const std::string wanted = name_text(name);
      const auto found = find_session(state, [&](const Json& entry) {
        return session != 0 ? entry.value("handle", 0ull) == session
                            : entry.value("name", "") == wanted;
      });
      // find_session has already made "sessions" an array, so this end() is the same array's end.
      if (found == state["sessions"].end()) {
        status = kInstanceNotFound;
      } else {
        state["sessions"].erase(found);
      }
    }
    return status == 0 ? Ok() : Fail("refused");
  });
  // A failure of update_state itself, with nothing refused inside it, is reported as
  // kAccessDenied.
  if (status == 0 && !changed.ok()) status = kAccessDenied;
  return status;
}

// Checks run in this order: the "start" fault, then elevation, then the properties block, then a
// duplicate name. A fresh state hands out 1 first, so handle 0, which stop_trace_session reads as
// "find by name", is given out only if the state's next_handle says 0.
std::uint32_t start_trace_session(TraceSessionHandle& session, const std::u16string& name,
                                  TracePropertiesBlock& properties) {
  std::uint32_t status = 0;
  const std::string wanted = name_text(name);
  const Status changed = sim::update_state(kEventTraceState, [&](Json& state) -> Status {
    if (const auto set = fault(state, "start")) {
      status = *set;
    } else if (!is_process_elevated()) {
      status = kAccessDenied;
    } else if (!describes_real_time_session(properties, name)) {
      status = kInvalidParameter;
    } else if (session_named(state, wanted)) {
      status = kAlreadyExists;
    } else {
      const std::uint64_t handle = state.value("next_handle", 1ull);
      // Stored in the state, so handles keep rising across processes and across stopped sessions.
      state["next_handle"] = handle + 1;
      state["sessions"].push_back(
          Json{{"name", wanted}, {"handle", handle}, {"providers", Json::array()}});
      // `session` is written only on success; on any refusal it keeps the value it came in with.
      session = handle;
    }
    return status == 0 ? Ok() : Fail("refused");
  });
  if (status == 0 && !changed.ok()) status = kAccessDenied;
  return status;
}

// Elevation is not checked here. A per-provider fault under faults.enable, keyed by provider name,
// wins. Otherwise the session must exist by handle. Enabling the same provider twice leaves two
// entries.
std::uint32_t enable_trace_provider(TraceSessionHandle session, const Guid& provider,
                                    std::uint8_t level) {
  std::uint32_t status = 0;
  const std::string name = sim::trace_provider_name(provider);
  const Status changed = sim::update_state(kEventTraceState, [&](Json& state) -> Status {
    const Json enable = state.value("faults", Json::object()).value("enable", Json::object());
    const auto set = enable.find(name);
    const auto found = find_session(
        state, [&](const Json& entry) { return entry.value("handle", 0ull) == session; });
    if (set != enable.end() && set->is_number_unsigned()) {
      status = set->get<std::uint32_t>();
    } else if (found == state["sessions"].end()) {
      status = kInvalidHandle;
    } else {
      (*found)["providers"].push_back(Json{{"provider", name}, {"level", level}});
    }
    return status == 0 ? Ok() : Fail("refused");
  });
  if (status == 0 && !changed.ok()) status = kInvalidHandle;
  return status;
}

// Any failure gives kInvalidTraceReader with no code. Unlike the other faults, "open" is a
// boolean. The session has to exist only at this moment.
TraceReaderHandle open_trace_reader(const std::u16string& name, TraceEventSink& sink) {
  auto state = sim::read_state(kEventTraceState);
  if (!state.ok()) return kInvalidTraceReader;
  const Json faults = state->value("faults", Json::object());
  if (faults.value("open", false)) return kInvalidTraceReader;
  const std::string wanted = name_text(name);
  if (!session_named(*state, wanted)) return kInvalidTraceReader;
  auto reader = std::make_shared<Reader>();
  reader->session = wanted;
  reader->sink = &sink;
  return Readers::of_process().add(std::move(reader));
}

// Blocks until the session is gone (0), the state cannot be read (kInvalidHandle) or the reader is
// closed (kCancelled). Each call starts a new EventSource, so a second call on the same handle
// delivers the header and every given tick again.
std::uint32_t process_trace(TraceReaderHandle handle) {
  const std::shared_ptr<Reader> reader = Readers::of_process().find(handle);
  if (!reader) return kInvalidHandle;
  auto first = sim::read_state(kEventTraceState);
  if (!first.ok()) return kInvalidHandle;
  if (const auto set = fault(*first, "process")) return *set;
  EventSource events(*reader->sink);
  events.deliver_header();
  for (;;) {
    // A PC whose state cannot be read any more has lost the session with it.
    auto state = sim::read_state(kEventTraceState);
    if (!state.ok()) return kInvalidHandle;
    // The session is checked before delivering, so events due when the stop is seen are not
    // delivered.
    if (!session_named(*state, reader->session)) return 0;
    events.deliver_due(*state);
    std::unique_lock lock(reader->mutex);
    // The predicate is checked before waiting, so a close that comes between two polls is still
    // seen, at the next wait.
    if (reader->changed.wait_for(lock, kPollInterval, [&] { return reader->closed; })) {
      return kCancelled;
    }
  }
}

// Taking the reader out of the table first makes later finds fail. Setting `closed` under the
// mutex and notifying wakes a waiting process_trace, which then returns kCancelled. The session
// itself keeps running.
std::uint32_t close_trace_reader(TraceReaderHandle handle) {
  const std::shared_ptr<Reader> reader = Readers::of_process().take(handle);
  if (!reader) return kInvalidHandle;
  {
    std::lock_guard lock(reader->mutex);
    reader->closed = true;
  }
  reader->changed.notify_all();
  return 0;
}

// Unlike counter_frequency, this has no default: without an integer frequency in the state, the
// caller gets nothing.
std::optional<std::int64_t> performance_frequency() {
  auto state = sim::read_state(kEventTraceState);
  if (!state.ok()) return std::nullopt;
  const Json counter = state->value("counter", Json::object());
  const auto it = counter.find("frequency");
  if (it == counter.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<std::int64_t>();
}

// An unreadable state reads as 0 ticks.
std::int64_t performance_counter() {
  auto state = sim::read_state(kEventTraceState);
  return state.ok() ? counter_ticks(*state) : 0;
}

}  // namespace zintrel::platform
