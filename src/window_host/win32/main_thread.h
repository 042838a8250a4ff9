// Running work on the Windows host's event-loop thread, from it or from any other thread: a
// message-only window of that thread runs the closures posted to it, also while a modal loop of
// the system (a dialog, moving a window) holds the thread.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <utility>

#include "common/result.h"
#include "window_host/bridge/loop_ended.h"
#include "window_host/win32/loop_thread.h"

namespace zintrel::window_host::win32 {

class MainThread {
 public:
  // Makes the message-only window on the calling thread, which becomes the event-loop thread.
  [[nodiscard]] static Result<std::unique_ptr<MainThread>> create();
  // On the event-loop thread. Work still queued is freed without running, and whoever waits for
  // it in `run` gets the empty answer; work posted afterwards is freed at once.
  ~MainThread();
  MainThread(const MainThread&) = delete;
  MainThread& operator=(const MainThread&) = delete;

  bool is_current() const { return ::GetCurrentThreadId() == thread_id_; }

  // Queues `work` and returns at once, on the loop's own thread too. Each piece runs in the
  // order posted, one per turn of the loop.
  void post(std::function<void()> work) const;

  // Runs `work` on the event-loop thread and waits for its result; inline when already there.
  // Gives answer_of_ended_loop<T>() when the loop goes before running it.
  template <class T>
  T run(std::function<T()> work) const {
    if (is_current()) return work();
    auto promise = std::make_shared<std::promise<T>>();
    auto result = promise->get_future();
    // The piece alone holds the promise, so that freeing it unrun breaks the promise.
    post([promise = std::move(promise), work = std::move(work)] { promise->set_value(work()); });
    try {
      return result.get();
    } catch (const std::future_error&) {  // freed unrun: its promise was broken
      return answer_of_ended_loop<T>();
    }
  }

  // The same, as the desktop pieces (tray icon, dialogs) take it.
  LoopThread loop_thread() const;

  // Runs the thread's message loop until WM_QUIT; gives its exit code.
  static int run_message_loop();

 private:
  MainThread(HWND window, DWORD thread_id) : window_(window), thread_id_(thread_id) {}
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // The oldest queued piece of work, or none.
  std::function<void()> take_next() const;

  HWND window_;
  DWORD thread_id_;
  // The queue lives here rather than in the system's message queue, so that what is left in it
  // when the loop goes is freed, which the system would not do for a destroyed window.
  mutable std::mutex lock_;
  mutable std::deque<std::function<void()>> queue_;
  mutable bool open_ = true;
};

}  // namespace zintrel::window_host::win32
