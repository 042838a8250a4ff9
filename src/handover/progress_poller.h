// Live progress across the elevation boundary: the elevated instance rewrites a progress file
// for every record, and a thread of the window application turns each new content of that file
// into an event for the pages.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/json_read.h"
#include "host/app_handle.h"
#include "platform/threads.h"

namespace zintrel {

inline constexpr auto kProgressPollInterval = std::chrono::milliseconds(300);

// Reads one content of the progress file as the record it should hold and gives the event's
// payload (the record as compact JSON), or nullopt when the content is not such a record.
using ProgressParser = std::function<std::optional<std::string>(std::string_view text)>;

// The parser for records that `deserialize` reads and `serialize` writes back.
template <class T>
ProgressParser progress_parser(JsonResult<T> (*deserialize)(const JsonValue&),
                               Json (*serialize)(const T&)) {
  return [deserialize, serialize](std::string_view text) -> std::optional<std::string> {
    JsonResult<JsonValue> value = parse_json(text);
    if (!value.ok()) return std::nullopt;
    JsonResult<T> record = deserialize(*value);
    if (!record.ok()) return std::nullopt;
    Result<std::string> payload = write_json(serialize(*record), JsonLayout::compact);
    if (!payload.ok()) return std::nullopt;
    return std::move(*payload);
  };
}

// What the poller watches and what it emits.
struct ProgressFeed {
  std::filesystem::path path;
  std::string event;  // "secure-defrag-progress"
  ProgressParser parse;
};

// The poller thread's body. Until `stop` is set, checked before every read: reads the file,
// skips a failed read, a content equal to the previous one and a blank one, emits what `parse`
// makes of any other content (nothing when it gives nullopt), remembers that content, and
// pauses `interval`. The first read happens at once.
void poll_progress_file(host::AppHandle& app, const ProgressFeed& feed,
                        const std::atomic<bool>& stop,
                        std::chrono::milliseconds interval = kProgressPollInterval);

// One poller thread, started for one elevated run and stopped after it. A poller that could
// not be started forwards nothing; the run goes on without live progress.
class ProgressPoller {
 public:
  ProgressPoller(host::AppHandle& app, ProgressFeed feed);
  ~ProgressPoller() { stop(); }
  ProgressPoller(const ProgressPoller&) = delete;
  ProgressPoller& operator=(const ProgressPoller&) = delete;

  // Sets the stop flag and waits for the thread, so that no event follows the return. A fault
  // inside the thread is not passed on.
  void stop();

 private:
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  platform::Thread thread_;
};

}  // namespace zintrel
