// Running work on the GTK event-loop thread, from it or from any other thread.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <utility>

namespace zintrel::window_host::gtk {

// Remembers the calling thread as the event-loop thread; called once before the loop runs.
void mark_main_thread();
bool on_main_thread();

// Queues `work` on the event loop and returns at once.
void post_to_main(std::function<void()> work);

// Runs `work` on the event loop and waits for its result; inline when already there. Only for
// while the loop runs: the program ends its process when the loop ends.
template <class T>
T run_on_main(std::function<T()> work) {
  if (on_main_thread()) return work();
  auto promise = std::make_shared<std::promise<T>>();
  auto result = promise->get_future();
  post_to_main([promise, work = std::move(work)] { promise->set_value(work()); });
  return result.get();
}

}  // namespace zintrel::window_host::gtk
