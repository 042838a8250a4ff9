#include "handover/progress_poller.h"

#include <thread>

#include "common/unicode_props.h"
#include "platform/files.h"

namespace zintrel {

void poll_progress_file(host::AppHandle& app, const ProgressFeed& feed,
                        const std::atomic<bool>& stop, std::chrono::milliseconds interval) {
  std::string previous;
  while (!stop.load()) {
    // The file is rewritten in place while it is read here, so a read can see it missing,
    // empty or half written; such a content is skipped and the next one counts.
    auto text = platform::read_file(feed.path);
    if (text.ok() && *text != previous && !trim_unicode_white_space(*text).empty()) {
      if (std::optional<std::string> payload = feed.parse(*text)) {
        app.emit(feed.event, std::move(*payload));
      }
      previous = std::move(*text);
    }
    std::this_thread::sleep_for(interval);
  }
}

ProgressPoller::ProgressPoller(host::AppHandle& app, ProgressFeed feed) {
  auto started =
      platform::Thread::spawn("progress-poller", 0, [&app, feed = std::move(feed), stop = stop_] {
        try {
          poll_progress_file(app, feed, *stop);
        } catch (...) {
          // Progress is only shown; a fault here must not end the program or the run.
        }
      });
  if (started.ok()) thread_ = std::move(*started);
}

void ProgressPoller::stop() {
  stop_->store(true);
  if (thread_.joinable()) thread_.join();
}

}  // namespace zintrel
