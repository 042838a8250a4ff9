#include "window_host/win32/main_thread.h"

#include <exception>

#include "window_host/win32/system_text.h"

namespace zintrel::window_host::win32 {
namespace {

constexpr wchar_t kMessageWindowClassName[] = L"ZintrelMainThread";
constexpr UINT kRunPosted = WM_APP + 1;

using Work = std::function<void()>;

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
  return std::unique_ptr<MainThread>(new MainThread(window, ::GetCurrentThreadId()));
}

MainThread::~MainThread() {
  ::DestroyWindow(window_);
  // What was posted and never ran is released, not run.
  MSG message;
  while (::PeekMessageW(&message, nullptr, kRunPosted, kRunPosted, PM_REMOVE)) {
    delete reinterpret_cast<Work*>(message.lParam);
  }
}

void MainThread::post(std::function<void()> work) const {
  auto* posted = new Work(std::move(work));
  if (!::PostMessageW(window_, kRunPosted, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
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
  if (message == kRunPosted) {
    std::unique_ptr<Work> work(reinterpret_cast<Work*>(lparam));
    // No exception of ours may unwind into the system's code that called us: a fault here ends
    // the process as a panic does (std::terminate reports the exception being handled).
    try {
      (*work)();
    } catch (...) {
      std::terminate();
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace zintrel::window_host::win32
