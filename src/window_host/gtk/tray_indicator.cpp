#include "window_host/gtk/tray_indicator.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include "platform/files.h"

namespace zintrel::window_host::gtk {

namespace {

// Writes the icon's pixels as a PNG; nothing when there is no image or it cannot be written.
std::optional<std::filesystem::path> write_icon_image(const std::optional<host::Icon>& image,
                                                      const std::filesystem::path& folder,
                                                      std::string_view id) {
  if (!image || image->rgba.size() != std::size_t{image->width} * image->height * 4) return {};
  if (!platform::create_directories(folder).ok()) return {};
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
      image->rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image->width),
      static_cast<int>(image->height), static_cast<int>(image->width * 4), nullptr, nullptr);
  const std::filesystem::path file = folder / (std::string(id) + "-tray.png");
  const gboolean saved = gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  if (!saved) return {};
  return file;
}

}  // namespace

Result<std::unique_ptr<TrayIndicator>> TrayIndicator::create(
    host::AppHandle& app, host::TrayIconOptions settings,
    const std::filesystem::path& image_folder) {
  std::unique_ptr<TrayIndicator> tray(new TrayIndicator(app, std::move(settings)));
  GtkWidget* menu = gtk_menu_new();
  tray->menu_ = g_object_ref_sink(menu);
  for (const auto& entry : tray->spec_.menu) {
    GtkWidget* widget = entry.checked ? gtk_check_menu_item_new_with_label(entry.label.c_str())
                                      : gtk_menu_item_new_with_label(entry.label.c_str());
    if (entry.checked) {
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), *entry.checked);
    }
    gtk_widget_set_sensitive(widget, entry.enabled);
    auto item = std::make_unique<Item>(Item{tray.get(), entry.id, widget});
    item->handler =
        g_signal_connect(widget, "activate", G_CALLBACK(TrayIndicator::on_activate), item.get());
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    tray->items_.emplace(entry.id, std::move(item));
  }
  gtk_widget_show_all(menu);

  const auto image = write_icon_image(tray->spec_.image, image_folder, tray->spec_.id);
  if (image) tray->image_file_ = *image;
  AppIndicator* indicator =
      app_indicator_new(tray->spec_.id.c_str(), image ? image->c_str() : "application-x-executable",
                        APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  if (!indicator) return Fail("the notification-area icon could not be created");
  tray->indicator_ = indicator;
  // Indicators have no tooltip; the title is what notification-area hosts show instead.
  app_indicator_set_title(indicator, tray->spec_.tooltip.c_str());
  app_indicator_set_menu(indicator, GTK_MENU(menu));
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  return tray;
}

TrayIndicator::~TrayIndicator() {
  if (indicator_) {
    app_indicator_set_status(APP_INDICATOR(indicator_), APP_INDICATOR_STATUS_PASSIVE);
    g_object_unref(indicator_);
  }
  if (menu_) {
    gtk_widget_destroy(GTK_WIDGET(menu_));
    g_object_unref(menu_);
  }
  if (!image_file_.empty()) (void)platform::remove_file(image_file_);
}

Status TrayIndicator::set_checked(std::string_view item_id, bool checked) {
  const auto it = items_.find(item_id);
  if (it == items_.end() || !GTK_IS_CHECK_MENU_ITEM(it->second->widget)) {
    return Fail("no check item " + std::string(item_id));
  }
  // Setting the tick activates the item; that must not count as the user's click.
  g_signal_handler_block(it->second->widget, it->second->handler);
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(it->second->widget), checked);
  g_signal_handler_unblock(it->second->widget, it->second->handler);
  return Ok();
}

void TrayIndicator::on_activate(void*, void* data) {
  auto* item = static_cast<Item*>(data);
  TrayIndicator* tray = item->owner;
  if (tray->spec_.on_menu) tray->spec_.on_menu(tray->app_, *tray, item->id);
}

}  // namespace zintrel::window_host::gtk
