#include "window_host/win32/native_window.h"

#include <dwmapi.h>
#include <shellapi.h>

#include <cmath>
#include <exception>

#include "window_host/win32/system_text.h"
#include "window_host/win32/wide_text.h"

namespace zintrel::window_host::win32 {
namespace {

constexpr wchar_t kWindowClassName[] = L"ZintrelWindow";
constexpr wchar_t kTopEdgeClassName[] = L"ZintrelWindowTopEdge";
constexpr const char* kClosed = "the window is closed";
constexpr double kLogicalDpi = USER_DEFAULT_SCREEN_DPI;
// What a maximised window leaves free along an edge where the task bar hides itself, so that
// the pointer can still reach it there.
constexpr int kHiddenTaskBarReach = 2;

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
  // No redirection surface: the window shows only its content's composition, and where that
  // paints nothing, what lies below. Only possible at creation.
  if (config.transparent) styles.extended |= WS_EX_NOREDIRECTIONBITMAP;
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

int physical_at(double logical, UINT dpi) {
  return static_cast<int>(std::lround(logical * dpi / kLogicalDpi));
}

// A monitor's own DPI (shcore, loaded only when a window asks); the system's where it cannot
// be read.
UINT dpi_of_monitor(HMONITOR monitor) {
  using GetDpi = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const GetDpi get_dpi = [] {
    HMODULE library = ::LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return library ? reinterpret_cast<GetDpi>(
                         reinterpret_cast<void*>(::GetProcAddress(library, "GetDpiForMonitor")))
                   : nullptr;
  }();
  constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
  UINT x = 0;
  UINT y = 0;
  if (get_dpi && SUCCEEDED(get_dpi(monitor, kEffectiveDpi, &x, &y)) && x != 0) return x;
  return ::GetDpiForSystem();
}

// The DPI at which to convert a place given in logical pixels: that of the monitor which holds
// the place once converted at that monitor's own DPI, as a window there reports its place, so
// that the place comes back as it was stored. Where no monitor does (a place stored at another
// monitor's scale), the DPI of one whose conversion lands on some monitor, so that the window
// opens on the screen; else the system's.
UINT dpi_for_place(double x, double y) {
  struct Search {
    double x;
    double y;
    UINT own = 0;      // the DPI of a monitor that holds the place converted at it
    UINT landing = 0;  // the DPI of a monitor at which the place lands on some monitor
  } search{x, y};
  ::EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT area, LPARAM data) -> BOOL {
        auto& wanted = *reinterpret_cast<Search*>(data);
        const UINT dpi = dpi_of_monitor(monitor);
        const POINT place{physical_at(wanted.x, dpi), physical_at(wanted.y, dpi)};
        if (::PtInRect(area, place)) {
          wanted.own = dpi;
          return FALSE;
        }
        if (!wanted.landing && ::MonitorFromPoint(place, MONITOR_DEFAULTTONULL)) {
          wanted.landing = dpi;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (search.own) return search.own;
  return search.landing ? search.landing : ::GetDpiForSystem();
}

// Whether the task bar hides itself along `edge` (ABE_LEFT…) of the monitor.
bool task_bar_hides_on(UINT edge, const RECT& monitor) {
  APPBARDATA bar{};
  bar.cbSize = sizeof(bar);
  bar.uEdge = edge;
  bar.rc = monitor;
  return ::SHAppBarMessage(ABM_GETAUTOHIDEBAREX, &bar) != 0;
}

// The client area of a maximised window whose frame is removed, which reaches past the monitor
// by its frame: the monitor's work area. That is the whole monitor along an edge where the task
// bar hides itself; a strip is left there.
void fit_maximized_client_area(RECT& area) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!::GetMonitorInfoW(::MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  area = monitor.rcWork;
  const RECT& whole = monitor.rcMonitor;
  if (area.left == whole.left && task_bar_hides_on(ABE_LEFT, whole)) {
    area.left += kHiddenTaskBarReach;
  }
  if (area.top == whole.top && task_bar_hides_on(ABE_TOP, whole)) area.top += kHiddenTaskBarReach;
  if (area.right == whole.right && task_bar_hides_on(ABE_RIGHT, whole)) {
    area.right -= kHiddenTaskBarReach;
  }
  if (area.bottom == whole.bottom && task_bar_hides_on(ABE_BOTTOM, whole)) {
    area.bottom -= kHiddenTaskBarReach;
  }
}

// The strip over a window's top edge, above the content, whose window (another process's, for
// a web view) would take the pointer there. It answers the hit test as its parent does and hands
// the parent the presses on it, so that the window resizes from its top edge. Layered at the
// least opacity that still takes the pointer, so that the page below shows through it.
LRESULT CALLBACK top_edge_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCHITTEST: {
      const LRESULT hit = ::SendMessageW(::GetParent(window), message, wparam, lparam);
      return hit == HTCLIENT ? HTTRANSPARENT : hit;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: return ::SendMessageW(::GetParent(window), message, wparam, lparam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      ::BeginPaint(window, &paint);
      ::EndPaint(window, &paint);
      return 0;
    }
    default: return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

HWND make_top_edge(HWND parent) {
  constexpr DWORD kStyle = WS_CHILD | WS_CLIPSIBLINGS;
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  HWND edge = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_NOPARENTNOTIFY, kTopEdgeClassName, L"",
                                kStyle, 0, 0, 0, 0, parent, nullptr, instance, nullptr);
  if (edge && !::SetLayeredWindowAttributes(edge, 0, 1, LWA_ALPHA)) {
    // A system without layered child windows: a plain strip, which still takes the pointer.
    ::DestroyWindow(edge);
    edge = nullptr;
  }
  if (!edge) {
    edge = ::CreateWindowExW(WS_EX_NOPARENTNOTIFY, kTopEdgeClassName, L"", kStyle, 0, 0, 0, 0,
                             parent, nullptr, instance, nullptr);
  }
  return edge;
}

bool register_class_once(WNDCLASSEXW& type) {
  return ::RegisterClassExW(&type) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool register_window_classes(WNDPROC procedure) {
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
  // A second application in the process (tests) finds the classes registered already.
  if (!register_class_once(type)) return false;
  WNDCLASSEXW edge{};
  edge.cbSize = sizeof(edge);
  edge.lpfnWndProc = top_edge_procedure;
  edge.hInstance = type.hInstance;
  edge.hCursor = type.hCursor;
  edge.lpszClassName = kTopEdgeClassName;
  return register_class_once(edge);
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
  if (!register_window_classes(window_proc)) {
    return Fail("cannot register the window class: " + last_error_text());
  }
  std::unique_ptr<NativeWindow> made(new NativeWindow(owner, loop, config));
  const Styles styles = styles_of(config);
  const std::wstring title = shown_text(config.title.value_or(""));
  // A window takes the DPI of the monitor it is made on, and keeps it as long as it stays there:
  // a configured place is made at the DPI of the monitor where it lands, the scale the window
  // then reports, so that a place stored from the window's moves opens there again.
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  int width = CW_USEDEFAULT;
  int height = CW_USEDEFAULT;
  if (config.x && config.y) {
    const UINT dpi = dpi_for_place(*config.x, *config.y);
    x = physical_at(*config.x, dpi);
    y = physical_at(*config.y, dpi);
    width = physical_at(config.width, dpi);
    height = physical_at(config.height, dpi);
  }
  // The window procedure takes the object from the creation parameters on the first message.
  HWND window =
      ::CreateWindowExW(styles.extended, kWindowClassName, title.c_str(), styles.style, x, y, width,
                        height, nullptr, nullptr, ::GetModuleHandleW(nullptr), made.get());
  if (!window) return Fail("cannot create the window " + config.label + ": " + last_error_text());
  NativeWindow& self = *made;
  if (!config.closable) {
    ::EnableMenuItem(::GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  }
  if (self.frame_removed()) {
    if (config.shadow) keep_shadow(window);
    self.top_edge_ = make_top_edge(window);
    if (!self.top_edge_) {
      return Fail("cannot create the window " + config.label + ": " + last_error_text());
    }
  }

  // The size and place in the window's own DPI, which is known once it exists; the frame's
  // change applies from here on.
  const RECT frame = self.frame();
  width = self.physical(config.width) + frame.left + frame.right;
  height = self.physical(config.height) + frame.top + frame.bottom;
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
  if (config.x && config.y) {
    flags |= SWP_NOMOVE;  // where it was made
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
  return physical_at(logical, dpi ? dpi : USER_DEFAULT_SCREEN_DPI);
}

RECT NativeWindow::frame() const {
  RECT outer{0, 0, 0, 0};
  const Styles styles = styles_of(config_);
  ::AdjustWindowRectExForDpi(&outer, styles.style, FALSE, styles.extended,
                             window_ ? ::GetDpiForWindow(window_) : USER_DEFAULT_SCREEN_DPI);
  // What WM_NCCALCSIZE keeps of the frame: all but its top.
  return RECT{-outer.left, frame_removed() ? 0 : -outer.top, outer.right, outer.bottom};
}

int NativeWindow::top_edge() const {
  if (!window_ || !frame_removed() || ::IsZoomed(window_)) return 0;
  const UINT dpi = ::GetDpiForWindow(window_);
  return ::GetSystemMetricsForDpi(SM_CYSIZEFRAME, dpi) +
         ::GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
}

RECT NativeWindow::content_bounds() const {
  RECT client{};
  if (window_) ::GetClientRect(window_, &client);
  return client;
}

LRESULT NativeWindow::hit_test_top_edge(POINT screen) const {
  const int edge = top_edge();
  RECT bounds{};
  if (edge == 0 || !::GetWindowRect(window_, &bounds) || !::PtInRect(&bounds, screen) ||
      screen.y >= bounds.top + edge) {
    return HTNOWHERE;
  }
  // The corners reach along the top as far as the edge is high, from the visible sides.
  POINT client[2] = {};
  RECT area{};
  ::GetClientRect(window_, &area);
  client[1] = POINT{area.right, area.bottom};
  ::MapWindowPoints(window_, nullptr, client, 2);
  if (screen.x < client[0].x + edge) return HTTOPLEFT;
  if (screen.x >= client[1].x - edge) return HTTOPRIGHT;
  return HTTOP;
}

void NativeWindow::place_top_edge() {
  if (!top_edge_ || !window_) return;
  const int edge = top_edge();
  if (edge == 0) {
    ::ShowWindow(top_edge_, SW_HIDE);
    return;
  }
  RECT client{};
  ::GetClientRect(window_, &client);
  // Above the content, whose window may have come later.
  ::SetWindowPos(top_edge_, HWND_TOP, 0, 0, client.right, edge, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void NativeWindow::place_content() {
  if (!window_) return;
  if (content_.place) content_.place(content_bounds());
  place_top_edge();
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
    // press and motion reaches the window below it. Layered only while it lets the pointer
    // through, so that the window is drawn as ever while it takes it.
    constexpr LONG_PTR kPassThrough = WS_EX_LAYERED | WS_EX_TRANSPARENT;
    LONG_PTR extended = ::GetWindowLongPtrW(window.window_, GWL_EXSTYLE);
    extended = ignore ? (extended | kPassThrough) : (extended & ~kPassThrough);
    ::SetLastError(0);
    if (!::SetWindowLongPtrW(window.window_, GWL_EXSTYLE, extended) && ::GetLastError() != 0) {
      return Fail("cannot let mouse input through: " + last_error_text());
    }
    // A layered window with a redirection surface shows nothing until it is told how to be
    // drawn: wholly opaque here. A transparent window has no such surface to layer; an opacity
    // would give it one, an opaque sheet over what lies below, so it is left as it is drawn.
    if (ignore && !window.config_.transparent) {
      ::SetLayeredWindowAttributes(window.window_, 0, 255, LWA_ALPHA);
    }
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
    const RECT frame = window.frame();
    if (!::SetWindowPos(window.window_, nullptr, 0, 0,
                        window.physical(width) + frame.left + frame.right,
                        window.physical(height) + frame.top + frame.bottom,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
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
      if (frame_removed()) {
        RECT& proposed = wparam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0]
                                : *reinterpret_cast<RECT*>(lparam);
        if (::IsZoomed(window)) {
          fit_maximized_client_area(proposed);
        } else {
          // The system's frame but for its top: the client area reaches the window's top.
          const LONG top = proposed.top;
          ::DefWindowProcW(window, message, wparam, lparam);
          proposed.top = top;
        }
        return 0;
      }
      break;
    case WM_NCHITTEST:
      if (frame_removed()) {
        const LRESULT top = hit_test_top_edge(
            POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))});
        if (top != HTNOWHERE) return top;
      }
      break;  // The system answers for the borders it keeps and for the client area.
    case WM_ERASEBKGND:
      // Nothing of the window's own shows; a transparent window shows what lies below.
      if (config_.transparent) return 1;
      break;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      // The frame's share of the window's size.
      const RECT frame = this->frame();
      const int frame_width = frame.left + frame.right;
      const int frame_height = frame.top + frame.bottom;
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
        // The content learns it first: what it opens next (a list, a picker) opens at its place.
        if (content_.moved) content_.moved();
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
      top_edge_ = nullptr;
      break;
    default: break;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace zintrel::window_host::win32
