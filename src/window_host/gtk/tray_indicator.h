// The notification-area icon on Linux desktops, through an application indicator. Indicators
// report no clicks on the icon itself, so the icon handler is never called; the menu's items
// do everything.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "host/app_handle.h"
#include "host/desktop.h"

namespace zintrel::window_host::gtk {

class TrayIndicator final : public host::TrayMenu {
 public:
  // Builds the menu and the indicator. `image_folder` receives the icon's picture as a PNG file,
  // since an indicator takes its image by file name. No running notification-area host is no
  // failure: the indicator then simply shows nowhere.
  [[nodiscard]] static Result<std::unique_ptr<TrayIndicator>> create(
      host::AppHandle& app, host::TrayIconOptions settings,
      const std::filesystem::path& image_folder);
  ~TrayIndicator() override;

  Status set_checked(std::string_view item_id, bool checked) override;

 private:
  struct Item {
    TrayIndicator* owner;
    std::string id;
    void* widget;
    unsigned long handler = 0;
  };
  TrayIndicator(host::AppHandle& app, host::TrayIconOptions settings)
      : app_(app), spec_(std::move(settings)) {}
  static void on_activate(void* widget, void* item);

  host::AppHandle& app_;
  host::TrayIconOptions spec_;
  void* indicator_ = nullptr;
  void* menu_ = nullptr;
  std::filesystem::path image_file_;
  std::map<std::string, std::unique_ptr<Item>, std::less<>> items_;
};

}  // namespace zintrel::window_host::gtk
