// How the desktop pieces of the Windows host reach the event-loop thread and the windows on it,
// without knowing the application that runs the loop. The application hands these in.
#pragma once

#include <windows.h>

#include <functional>
#include <string_view>

namespace zintrel::window_host::win32 {

struct LoopThread {
  // Whether the calling thread is the event-loop thread.
  std::function<bool()> is_current;
  // Queues the work on the event-loop thread and returns at once; callable from any thread.
  std::function<void(std::function<void()>)> post;
  // Runs the work on the event-loop thread and returns when it has run; inline when called there.
  std::function<void(std::function<void()>)> run_and_wait;
};

// The native window of the window with this label, or null when there is none. Asked on the
// event-loop thread.
using OwnerLookup = std::function<HWND(std::string_view label)>;

}  // namespace zintrel::window_host::win32
