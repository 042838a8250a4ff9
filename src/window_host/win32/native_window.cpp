#include "window_host/win32/native_window.h"

#include <dwmapi.h>

#include <cmath>
#include <exception>

#include "window_host/win32/system_text.h"
#include "window_host/win32/wide_text.h"

namespace zintrel::window_host::win32 {
namespace {

constexpr wchar_t kWindowClassName[] = L"ZintrelWindow";
constexpr const char* kClosed = "the window is closed";
constexpr double kLogicalDpi = USER_DEFAULT_SCREEN_DPI;

struct Styles {
  DWORD style = 0;
  DWORD extended = 0;
};

Styles styles_of(const host::WindowConfig& config) {
  Styles styles;
  if (config.decorations || config.resizable) {
    // The system's frame styles, also for a frameless window that may be resized: they give it
    // snapping, the Win+arrow keys and the task bar's minimise.
    styles.style = WS_OVERLAPPEDWINDOW;
    if (!config.resizable) styles.style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
    if (!config.maximizable) styles.style &= ~WS_MAXIMIZEBOX;
    if (!config.minimizable) styles.style &= ~WS_MINIMIZEBOX;
  } else {
    styles.style = WS_POPUP;
  }
  styles.style |= WS_CLIPCHILDREN;
  if (config.skip_taskbar) styles.extended |= WS_EX_TOOLWINDOW;
  if (config.always_on_top) styles.extended |= WS_EX_TOPMOST;
  if (!config.focusable) styles.extended |= WS_EX_NOACTIVATE;
  return styles;
}

// The shadow of a window whose frame is removed comes from the frame reaching a pixel into the
// client area. The library is the desktop's own and loaded only when a window wants this.
void keep_shadow(HWND window) {
  using Extend = HRESULT(WINAPI*)(HWND, const MARGINS*);
  static const Extend extend = [] {
    HMODULE library = ::LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return library ? reinterpret_cast<Extend>(reinterpret_cast<void*>(
                         ::GetProcAddress(library, "DwmExtendFrameIntoClientArea")))
                   : nullptr;
  }();
  if (!extend) return;
  const MARGINS margins{0, 0, 1, 0};
  (void)extend(window, &margins);
}

ATOM register_window_class(WNDPROC procedure) {
  WNDCLASSEXW type{};
  type.cbSize = sizeof(type);
  type.lpfnWndProc = procedure;
  type.style = CS_HREDRAW | CS_VREDRAW;
  type.hInstance = ::GetModuleHandleW(nullptr);
  type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // The program's icon (src/app/zintrel.rc), the logo in every size the task bar and the window
  // switcher ask for; the system picks the small one from it. None in a test program.
  type.hIcon = ::LoadIconW(type.hInstance, MAKEINTRESOURCEW(1));
  type.lpszClassName = kWindowClassName;
  return ::RegisterClassExW(&type);
}

}  // namespace

template <class T>
T NativeWindow::on_loop(std::function<T(NativeWindow&)> work) const {
  return loop_.run<T>([&owner = owner_, label = config_.label, work]() -> T {
    NativeWindow* window = owner.window_named(label);
    if (!window || window->destroyed_) return Fail(kClosed);
    return work(*window);
  });
}

Result<std::unique_ptr<NativeWindow>> NativeWindow::create(NativeWindowOwner& owner,
                                                           const MainThread& loop,
                                                           const host::WindowConfig& config) {
  // A second application in the process (tests) finds the class registered already.
  if (!register_window_class(window_proc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return Fail("cannot register the window class: " + last_error_text());
  }
  std::unique_ptr<NativeWindow> made(new NativeWindow(owner, loop, config));
  const Styles styles = styles_of(config);
  const std::wstring title = shown_text(config.title.value_or(""));
  // The window procedure takes the object from the creation parameters on the first message.
  HWND window = ::CreateWindowExW(styles.extended, kWindowClassName, title.c_str(), styles.style,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  nullptr, nullptr, ::GetModuleHandleW(nullptr), made.get());
  if (!window) return Fail("cannot create the window " + config.label + ": " + last_error_text());
  NativeWindow& self = *made;
  if (!config.closable) {
    ::EnableMenuItem(::GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  }
  if (self.frame_removed() && config.shadow) keep_shadow(window);

  // The size and place in the window's own DPI, which is known once it exists.
  RECT frame{0, 0, self.physical(config.width), self.physical(config.height)};
  if (!self.frame_removed()) {
    ::AdjustWindowRectExForDpi(&frame, styles.style, FALSE, styles.extended,
                               ::GetDpiForWindow(window));
  }
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  int x = 0;
  int y = 0;
  if (config.x && config.y) {
    x = self.physical(*config.x);
    y = self.physical(*config.y);
  } else if (config.center) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    x = work.left + (work.right - work.left - width) / 2;
    y = work.top + (work.bottom - work.top - height) / 2;
  } else {
    flags |= SWP_NOMOVE;
  }
  ::SetWindowPos(window, nullptr, x, y, width, height, flags);
  return made;
}

NativeWindow::~NativeWindow() { destroy(); }

void NativeWindow::destroy() {
  if (!window_) return;
  destroyed_ = true;
  HWND window = window_;
  window_ = nullptr;
  ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  ::DestroyWindow(window);
}

void NativeWindow::open() {
  if (destroyed_ || !config_.visible) return;
  if (config_.maximized) {
    ::ShowWindow(window_, SW_SHOWMAXIMIZED);
  } else {
    ::ShowWindow(window_, config_.focus ? SW_SHOW : SW_SHOWNOACTIVATE);
  }
  if (config_.focus) ::SetForegroundWindow(window_);
}

bool NativeWindow::frame_removed() const { return !config_.decorations && config_.resizable; }

int NativeWindow::physical(double logical) const {
  const UINT dpi = window_ ? ::GetDpiForWindow(window_) : 0;
  return static_cast<int>(std::lround(logical * (dpi ? dpi : kLogicalDpi) / kLogicalDpi));
}

int NativeWindow::resize_band() const {
  if (!window_ || !frame_removed() || ::IsZoomed(window_)) return 0;
  const UINT dpi = ::GetDpiForWindow(window_);
  return ::GetSystemMetricsForDpi(SM_CXSIZEFRAME, dpi) +
         ::GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
}

RECT NativeWindow::content_bounds() const {
  RECT client{};
  if (!window_) return client;
  ::GetClientRect(window_, &client);
  const int band = resize_band();
  if (client.right - client.left <= 2 * band || client.bottom - client.top <= 2 * band) {
    return client;
  }
  ::InflateRect(&client, -band, -band);
  return client;
}

LRESULT NativeWindow::hit_test(POINT screen) const {
  const int band = resize_band();
  if (band == 0) return HTCLIENT;
  RECT bounds{};
  ::GetWindowRect(window_, &bounds);
  const bool left = screen.x < bounds.left + band;
  const bool right = screen.x >= bounds.right - band;
  const bool top = screen.y < bounds.top + band;
  const bool bottom = screen.y >= bounds.bottom - band;
  if (top && left) return HTTOPLEFT;
  if (top && right) return HTTOPRIGHT;
  if (bottom && left) return HTBOTTOMLEFT;
  if (bottom && right) return HTBOTTOMRIGHT;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  if (top) return HTTOP;
  if (bottom) return HTBOTTOM;
  return HTCLIENT;
}

void NativeWindow::place_content() {
  if (content_.place && window_) content_.place(content_bounds());
}

void NativeWindow::set_content(WindowContent content) {
  content_ = std::move(content);
  place_content();
}

Result<bool> NativeWindow::is_visible() const {
  return on_loop<Result<bool>>([](NativeWindow& window) -> Result<bool> {
    return ::IsWindowVisible(window.window_) != FALSE;
  });
}

Status NativeWindow::show() {
  return on_loop<Status>([](NativeWindow& window) -> Status {
    ::ShowWindow(window.window_, window.config_.focus ? SW_SHOW : SW_SHOWNA);
    return Ok();
  });
}

Status NativeWindow::hide() {
  return on_loop<Status>([](NativeWindow& window) -> Status {
    ::ShowWindow(window.window_, SW_HIDE);
    return Ok();
  });
}

Status NativeWindow::unminimize() {
  return on_loop<Status>([](NativeWindow& window) -> Status {
    if (::IsIconic(window.window_)) ::ShowWindow(window.window_, SW_RESTORE);
    return Ok();
  });
}

Status NativeWindow::set_focus() {
  return on_loop<Status>([](NativeWindow& window) -> Status {
    // The system may refuse the foreground to a process the user is not using; that is no
    // failure of the window.
    ::SetForegroundWindow(window.window_);
    ::SetFocus(window.window_);
    return Ok();
  });
}

Status NativeWindow::close() {
  // Unlike destroy(), the owner learns of it and forgets the window.
  return on_loop<Status>([](NativeWindow& window) -> Status {
    ::DestroyWindow(window.window_);
    return Ok();
  });
}

host::NativeWindowHandle NativeWindow::native_handle() const {
  return loop_.run<host::NativeWindowHandle>(
      [&owner = owner_, label = config_.label]() -> host::NativeWindowHandle {
        NativeWindow* window = owner.window_named(label);
        if (!window || window->destroyed_) return {};
        return {host::NativeWindowHandle::Kind::win32_hwnd, window->window_};
      });
}

Status NativeWindow::set_ignore_cursor_events(bool ignore) {
  return on_loop<Status>([ignore](NativeWindow& window) -> Status {
    // A layered window marked transparent is passed over by the system's hit test, so every
    // press and motion reaches the window below it.
    constexpr LONG_PTR kPassThrough = WS_EX_LAYERED | WS_EX_TRANSPARENT;
    LONG_PTR extended = ::GetWindowLongPtrW(window.window_, GWL_EXSTYLE);
    extended = ignore ? (extended | kPassThrough) : (extended & ~kPassThrough);
    ::SetLastError(0);
    if (!::SetWindowLongPtrW(window.window_, GWL_EXSTYLE, extended) && ::GetLastError() != 0) {
      return Fail("cannot let mouse input through: " + last_error_text());
    }
    // A layered window shows nothing until it is told how to be drawn: wholly opaque here.
    if (ignore) ::SetLayeredWindowAttributes(window.window_, 0, 255, LWA_ALPHA);
    return Ok();
  });
}

Result<double> NativeWindow::scale_factor() const {
  return on_loop<Result<double>>([](NativeWindow& window) -> Result<double> {
    return ::GetDpiForWindow(window.window_) / kLogicalDpi;
  });
}

void NativeWindow::set_event_handler(host::OwnWindowEventHandler handler) {
  (void)on_loop<Status>([handler = std::move(handler)](NativeWindow& window) -> Status {
    window.own_handler_ = handler;
    return Ok();
  });
}

bool NativeWindow::is_maximized() const { return window_ && ::IsZoomed(window_); }

bool NativeWindow::can_maximize() const { return config_.resizable && config_.maximizable; }

void NativeWindow::minimize() {
  if (window_ && config_.minimizable) ::ShowWindow(window_, SW_MINIMIZE);
}

void NativeWindow::maximize() {
  if (window_ && can_maximize()) ::ShowWindow(window_, SW_MAXIMIZE);
}

void NativeWindow::unmaximize() {
  if (window_) ::ShowWindow(window_, SW_RESTORE);
}

void NativeWindow::request_close() {
  // Goes through WM_CLOSE, so the window-event handler decides as for the system's close; posted,
  // since the window may be gone when it has been handled.
  if (window_) ::PostMessageW(window_, WM_CLOSE, 0, 0);
}

Status NativeWindow::start_dragging() {
  return on_loop<Status>([](NativeWindow& window) -> Status {
    // The press that starts a drag went to the content, which holds the pointer: the system's
    // move loop takes it over as from a press on a caption. Posted, so the loop runs after the
    // page's call has been answered rather than inside it.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::ReleaseCapture();
    if (!::PostMessageW(window.window_, WM_NCLBUTTONDOWN, HTCAPTION,
                        MAKELPARAM(cursor.x, cursor.y))) {
      return Fail("cannot start moving the window: " + last_error_text());
    }
    return Ok();
  });
}

Status NativeWindow::set_size(double width, double height) {
  return on_loop<Status>([width, height](NativeWindow& window) -> Status {
    RECT frame{0, 0, window.physical(width), window.physical(height)};
    if (!window.frame_removed()) {
      const Styles styles = styles_of(window.config_);
      ::AdjustWindowRectExForDpi(&frame, styles.style, FALSE, styles.extended,
                                 ::GetDpiForWindow(window.window_));
    }
    if (!::SetWindowPos(window.window_, nullptr, 0, 0, frame.right - frame.left,
                        frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
      return Fail("cannot resize the window: " + last_error_text());
    }
    return Ok();
  });
}

void NativeWindow::report(host::WindowEventKind kind) {
  host::WindowEvent event{kind};
  report(event);
}

void NativeWindow::report(host::WindowEvent& event) {
  if (own_handler_) own_handler_(event);
  owner_.on_window_event(*this, event);
}

LRESULT CALLBACK NativeWindow::window_proc(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<NativeWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<NativeWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
  // No exception of ours may unwind into the system's code that called us: a fault here ends
  // the process as a panic does (std::terminate reports the exception being handled).
  try {
    return self->handle(message, wparam, lparam);
  } catch (...) {
    std::terminate();
  }
}

LRESULT NativeWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND window = window_;
  switch (message) {
    case WM_NCCALCSIZE:
      if (wparam && frame_removed()) {
        // No frame: the whole window is client area. Maximised, the window reaches past the
        // monitor by its frame's width; its client area is then the monitor's work area.
        auto* sizes = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
        if (::IsZoomed(window)) {
          MONITORINFO monitor{};
          monitor.cbSize = sizeof(monitor);
          if (::GetMonitorInfoW(::MonitorFromRect(&sizes->rgrc[0], MONITOR_DEFAULTTONEAREST),
                                &monitor)) {
            sizes->rgrc[0] = monitor.rcWork;
          }
        }
        return 0;
      }
      break;
    case WM_NCHITTEST:
      if (frame_removed())
        return hit_test(
            POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))});
      break;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      // The frame's share of the window's size, for a window that keeps its frame.
      RECT frame{0, 0, 0, 0};
      if (!frame_removed()) {
        const Styles styles = styles_of(config_);
        ::AdjustWindowRectExForDpi(&frame, styles.style, FALSE, styles.extended,
                                   ::GetDpiForWindow(window));
      }
      const int frame_width = frame.right - frame.left;
      const int frame_height = frame.bottom - frame.top;
      if (config_.min_width) limits->ptMinTrackSize.x = physical(*config_.min_width) + frame_width;
      if (config_.min_height) {
        limits->ptMinTrackSize.y = physical(*config_.min_height) + frame_height;
      }
      if (config_.max_width) limits->ptMaxTrackSize.x = physical(*config_.max_width) + frame_width;
      if (config_.max_height) {
        limits->ptMaxTrackSize.y = physical(*config_.max_height) + frame_height;
      }
      return 0;
    }
    case WM_DPICHANGED: {
      // The system proposes the place and size at the new DPI; the limits follow through
      // WM_GETMINMAXINFO, which reads the window's DPI each time.
      const RECT* proposed = reinterpret_cast<const RECT*>(lparam);
      ::SetWindowPos(window, nullptr, proposed->left, proposed->top,
                     proposed->right - proposed->left, proposed->bottom - proposed->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      const auto* position = reinterpret_cast<const WINDOWPOS*>(lparam);
      if (!(position->flags & SWP_NOMOVE) && !::IsIconic(window) &&
          (!positioned_ || position->x != last_position_.x || position->y != last_position_.y)) {
        positioned_ = true;
        last_position_ = POINT{position->x, position->y};
        host::WindowEvent moved{host::WindowEventKind::moved};
        moved.x = position->x;
        moved.y = position->y;
        report(moved);
      }
      break;  // The default sends WM_SIZE and WM_MOVE.
    }
    case WM_SIZE:
      if (wparam != SIZE_MINIMIZED) {
        place_content();
        const SIZE size{LOWORD(lparam), HIWORD(lparam)};
        if (size.cx != last_size_.cx || size.cy != last_size_.cy) {
          last_size_ = size;
          report(host::WindowEventKind::resized);
        }
      }
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        report(host::WindowEventKind::unfocused);
      } else {
        report(host::WindowEventKind::focused);
      }
      break;
    case WM_SETFOCUS:
      if (content_.focus) content_.focus();
      return 0;
    case WM_CLOSE: {
      host::WindowEvent event{host::WindowEventKind::close_requested};
      report(event);
      if (!event.prevent_close) ::DestroyWindow(window);
      return 0;
    }
    case WM_DESTROY:
      destroyed_ = true;
      report(host::WindowEventKind::destroyed);
      owner_.on_window_destroyed(*this);
      return 0;
    case WM_NCDESTROY:
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      break;
    default: break;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace zintrel::window_host::win32
