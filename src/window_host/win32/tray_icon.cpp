#include "window_host/win32/tray_icon.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "window_host/win32/wide_text.h"

namespace zintrel::window_host::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"ZintrelTrayIcon";

HINSTANCE this_module() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&this_module), &module);
  return module;
}

// A menu shows "&" as the mnemonic mark; doubled, it shows itself, so labels read as given.
std::wstring menu_label(std::string_view label) {
  std::wstring shown;
  for (const wchar_t c : shown_text(label)) {
    shown += c;
    if (c == L'&') shown += L'&';
  }
  return shown;
}

// The tooltip buffer holds 127 units and the terminator; a cut never splits a surrogate pair.
void copy_tooltip(std::string_view tooltip, wchar_t (&buffer)[128]) {
  std::wstring text = shown_text(tooltip);
  std::size_t length = std::min<std::size_t>(text.size(), 127);
  if (length < text.size() && length > 0 && IS_HIGH_SURROGATE(text[length - 1])) --length;
  text.copy(buffer, length);
  buffer[length] = L'\0';
}

// The icon from straight-alpha RGBA pixels: a 32-bit top-down colour bitmap, with a mask of
// zeros, since the alpha channel decides what shows.
HICON icon_from_rgba(const host::Icon& image) {
  const std::size_t pixels = std::size_t{image.width} * image.height;
  if (pixels == 0 || image.rgba.size() != pixels * 4 || image.width > 1024 || image.height > 1024) {
    return nullptr;
  }
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = static_cast<LONG>(image.width);
  header.bV5Height = -static_cast<LONG>(image.height);
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP color = ::CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header),
                                     DIB_RGB_COLORS, &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  if (color == nullptr) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t index = 0; index < pixels; ++index) {
    const std::uint8_t* in = image.rgba.data() + index * 4;
    out[index * 4 + 0] = in[2];
    out[index * 4 + 1] = in[1];
    out[index * 4 + 2] = in[0];
    out[index * 4 + 3] = in[3];
  }
  // Monochrome rows are padded to 16 bits.
  const std::vector<std::uint8_t> zeros(((image.width + 15) / 16) * 2 * image.height, 0);
  HBITMAP mask = ::CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1,
                                zeros.data());
  HICON icon = nullptr;
  if (mask != nullptr) {
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = color;
    icon = ::CreateIconIndirect(&info);
    ::DeleteObject(mask);
  }
  ::DeleteObject(color);
  return icon;
}

bool register_window_class(HINSTANCE module, WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = module;
  window_class.lpszClassName = kWindowClass;
  return ::RegisterClassExW(&window_class) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

TrayIcon::TrayIcon(host::AppHandle& app, host::TrayIconOptions settings, ShellNotify notify)
    : app_(app), spec_(std::move(settings)), notify_(std::move(notify)) {
  if (!notify_) notify_ = &::Shell_NotifyIconW;
}

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(host::AppHandle& app,
                                                   host::TrayIconOptions settings,
                                                   ShellNotify notify) {
  std::unique_ptr<TrayIcon> tray(new TrayIcon(app, std::move(settings), std::move(notify)));

  tray->menu_ = ::CreatePopupMenu();
  if (tray->menu_ == nullptr) return Fail("the notification-area menu could not be created");
  UINT command = 0;
  for (const host::TrayMenuItem& item : tray->spec_.menu) {
    // Commands count from 1: a menu that closes without a choice reports 0.
    ++command;
    UINT flags = MF_STRING;
    if (item.checked && *item.checked) flags |= MF_CHECKED;
    if (!item.enabled) flags |= MF_GRAYED;
    if (!::AppendMenuW(tray->menu_, flags, command, menu_label(item.label).c_str())) {
      return Fail("the notification-area menu could not be created");
    }
  }

  if (tray->spec_.image) {
    tray->icon_ = icon_from_rgba(*tray->spec_.image);
    tray->owns_icon_ = tray->icon_ != nullptr;
  }
  if (tray->icon_ == nullptr) tray->icon_ = ::LoadIconW(nullptr, IDI_APPLICATION);

  const HINSTANCE module = this_module();
  if (!register_window_class(module, &TrayIcon::window_procedure)) {
    return Fail("the notification-area icon could not be created");
  }
  tray->taskbar_created_ = ::RegisterWindowMessageW(L"TaskbarCreated");
  // A top-level window, never shown: the shell's announcement is broadcast to those only.
  tray->window_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0,
                                    nullptr, nullptr, module, tray.get());
  if (tray->window_ == nullptr) return Fail("the notification-area icon could not be created");
  // An elevated program still hears the shell, which runs without elevation.
  if (tray->taskbar_created_ != 0) {
    ::ChangeWindowMessageFilterEx(tray->window_, tray->taskbar_created_, MSGFLT_ALLOW, nullptr);
  }
  tray->add_to_notification_area();
  return tray;
}

TrayIcon::~TrayIcon() {
  if (window_ != nullptr) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window_;
    data.uID = kIconId;
    notify_(NIM_DELETE, &data);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
  if (menu_ != nullptr) ::DestroyMenu(menu_);
  if (owns_icon_) ::DestroyIcon(icon_);
}

Status TrayIcon::set_checked(std::string_view item_id, bool checked) {
  for (std::size_t index = 0; index < spec_.menu.size(); ++index) {
    const host::TrayMenuItem& item = spec_.menu[index];
    if (item.id != item_id || !item.checked) continue;
    const UINT command = static_cast<UINT>(index + 1);
    if (::CheckMenuItem(menu_, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED)) ==
        static_cast<DWORD>(-1)) {
      break;
    }
    return Ok();
  }
  return Fail("no check item " + std::string(item_id));
}

void TrayIcon::add_to_notification_area() {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window_;
  data.uID = kIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
  data.uCallbackMessage = kIconMessage;
  data.hIcon = icon_;
  copy_tooltip(spec_.tooltip, data.szTip);
  // After a restart of the shell the icon is gone; an announcement while it is still there
  // (a second shell window, or a test) finds it with the modification.
  added_ = notify_(NIM_ADD, &data) || notify_(NIM_MODIFY, &data);
  if (!added_) return;
  data.uVersion = NOTIFYICON_VERSION_4;
  version4_ = notify_(NIM_SETVERSION, &data);
}

LRESULT CALLBACK TrayIcon::window_procedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* tray = reinterpret_cast<TrayIcon*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (tray == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
  // The handlers are the application's; a fault in one ends the program as a panic does and
  // never unwinds into the system's code that called this window.
  try {
    return tray->on_message(window, message, wparam, lparam);
  } catch (...) {
    std::terminate();
  }
}

LRESULT TrayIcon::on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kIconMessage) {
    on_icon_message(wparam, lparam);
    return 0;
  }
  if (message == taskbar_created_ && taskbar_created_ != 0) {
    add_to_notification_area();
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

void TrayIcon::on_icon_message(WPARAM wparam, LPARAM lparam) {
  using Kind = host::TrayIconEvent::Kind;
  using host::TrayButtonState;
  using host::TrayMouseButton;
  const UINT event = version4_ ? LOWORD(lparam) : static_cast<UINT>(lparam);
  POINT at{};
  if (version4_) {
    at = POINT{GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)};
  } else {
    ::GetCursorPos(&at);
  }
  // A handler may end the application and this icon with it, so each case calls one last; where
  // a release also opens the menu, the release is reported first.
  switch (event) {
    case WM_LBUTTONDOWN: return report({Kind::click, TrayMouseButton::left, TrayButtonState::down});
    case WM_LBUTTONUP:
      report({Kind::click, TrayMouseButton::left, TrayButtonState::up});
      if (spec_.menu_on_left_click) open_menu(at);
      return;
    case WM_RBUTTONDOWN:
      return report({Kind::click, TrayMouseButton::right, TrayButtonState::down});
    case WM_RBUTTONUP:
      report({Kind::click, TrayMouseButton::right, TrayButtonState::up});
      // The newer shells follow the release with a menu request of their own.
      if (!version4_) open_menu(at);
      return;
    case WM_MBUTTONDOWN:
      return report({Kind::click, TrayMouseButton::middle, TrayButtonState::down});
    case WM_MBUTTONUP: return report({Kind::click, TrayMouseButton::middle, TrayButtonState::up});
    case WM_LBUTTONDBLCLK: return report({Kind::double_click, TrayMouseButton::left});
    case WM_RBUTTONDBLCLK: return report({Kind::double_click, TrayMouseButton::right});
    case WM_MBUTTONDBLCLK: return report({Kind::double_click, TrayMouseButton::middle});
    case WM_MOUSEMOVE: return report({Kind::move});
    case WM_CONTEXTMENU: return open_menu(at);
    // NIN_SELECT repeats a left release already reported; NIN_KEYSELECT comes twice for one
    // Enter key. The menu, which the keyboard opens too, holds what the icon's click does.
    default: return;
  }
}

void TrayIcon::report(const host::TrayIconEvent& event) {
  if (!spec_.on_icon) return;
  // A copy, so that a handler that ends this icon does not end the function it runs in.
  const host::TrayIconHandler handler = spec_.on_icon;
  handler(app_, event);
}

void TrayIcon::open_menu(POINT at) {
  // The menu closes when the user clicks elsewhere only while its window is in the foreground,
  // and the message posted after it lets the shell see the menu has gone.
  ::SetForegroundWindow(window_);
  const UINT alignment = ::GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
  const auto command = static_cast<UINT>(
      ::TrackPopupMenuEx(menu_, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | alignment, at.x,
                         at.y, window_, nullptr));
  ::PostMessageW(window_, WM_NULL, 0, 0);
  if (command == 0 || command > spec_.menu.size() || !spec_.on_menu) return;
  const std::string id = spec_.menu[command - 1].id;
  const host::TrayMenuHandler handler = spec_.on_menu;
  handler(app_, *this, id);
}

}  // namespace zintrel::window_host::win32
