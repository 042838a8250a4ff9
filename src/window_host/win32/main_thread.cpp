#include "window_host/win32/main_thread.h"

#include <exception>

#include "window_host/win32/system_text.h"

namespace zintrel::window_host::win32 {
namespace {

constexpr wchar_t kMessageWindowClassName[] = L"ZintrelMainThread";
// One is posted for each piece of work; the piece itself waits in the queue.
constexpr UINT kRunNext = WM_APP + 1;

}  // namespace

Result<std::unique_ptr<MainThread>> MainThread::create() {
  WNDCLASSEXW type{};
  type.cbSize = sizeof(type);
  type.lpfnWndProc = window_proc;
  type.hInstance = ::GetModuleHandleW(nullptr);
  type.lpszClassName = kMessageWindowClassName;
  // A second application in the process (tests) finds the class registered already.
  if (!::RegisterClassExW(&type) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return Fail("cannot register the event loop's window class: " + last_error_text());
  }
  HWND window = ::CreateWindowExW(0, kMessageWindowClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, type.hInstance, nullptr);
  if (!window) return Fail("cannot create the event loop's window: " + last_error_text());
  std::unique_ptr<MainThread> made(new MainThread(window, ::GetCurrentThreadId()));
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made.get()));
  return made;
}

MainThread::~MainThread() {
  std::deque<std::function<void()>> left;
  {
    std::lock_guard<std::mutex> guard(lock_);
    open_ = false;
    left.swap(queue_);
  }
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  ::DestroyWindow(window_);
  // Freed outside the lock: a piece's captures may post again, which is refused now.
  left.clear();
}

void MainThread::post(std::function<void()> work) const {
  std::unique_lock<std::mutex> guard(lock_);
  if (!open_) {
    guard.unlock();
    return;  // `work` is freed as it goes out of scope
  }
  queue_.push_back(std::move(work));
  // When the system's queue is full the piece stays queued and runs on a later turn.
  (void)::PostMessageW(window_, kRunNext, 0, 0);
}

std::function<void()> MainThread::take_next() const {
  std::lock_guard<std::mutex> guard(lock_);
  if (queue_.empty()) return nullptr;
  std::function<void()> next = std::move(queue_.front());
  queue_.pop_front();
  return next;
}

LoopThread MainThread::loop_thread() const {
  return LoopThread{
      [this] { return is_current(); },
      [this](std::function<void()> work) { post(std::move(work)); },
      [this](std::function<void()> work) {
        run<bool>([&work] {
          work();
          return true;
        });
      },
  };
}

int MainThread::run_message_loop() {
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

LRESULT CALLBACK MainThread::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunNext) {
    const auto* self =
        reinterpret_cast<const MainThread*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    std::function<void()> work = self ? self->take_next() : nullptr;
    if (!work) return 0;
    // No exception of ours may unwind into the system's code that called us: a fault here ends
    // the process as a panic does (std::terminate reports the exception being handled).
    try {
      work();
    } catch (...) {
      std::terminate();
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace zintrel::window_host::win32
