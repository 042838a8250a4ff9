#include "window_host/gtk/dialogs.h"

#include <filesystem>

#include "common/text.h"
#include "common/utf.h"
#include "platform/files.h"

namespace zintrel::window_host::gtk {
namespace {

GtkMessageType message_type(host::MessageDialogKind kind) {
  switch (kind) {
    case host::MessageDialogKind::warning: return GTK_MESSAGE_WARNING;
    case host::MessageDialogKind::error: return GTK_MESSAGE_ERROR;
    case host::MessageDialogKind::info: break;
  }
  return GTK_MESSAGE_INFO;
}

GtkWidget* new_message_dialog(const host::MessageDialogOptions& settings, GtkWindow* parent) {
  // "%s" keeps the texts from being read as format strings.
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, message_type(settings.kind),
                             GTK_BUTTONS_OK, "%s", settings.title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                           settings.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), settings.title.c_str());
  return dialog;
}

void add_filters(GtkFileChooser* chooser, const std::vector<host::SaveDialogFilter>& filters) {
  for (const auto& entry : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, entry.name.c_str());
    for (const auto& extension : entry.extensions) {
      gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// A default path may name a folder, a file in a folder, or only a file name.
void apply_default_path(GtkFileChooser* chooser, const std::string& default_path, bool saving) {
  if (default_path.empty()) return;
  const std::filesystem::path path = path_from_utf8(default_path);
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), error)) {
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
  }
  if (saving) gtk_file_chooser_set_current_name(chooser, path_to_utf8(path.filename()).c_str());
}

GtkFileChooserNative* new_file_dialog(const FileDialogOptions& options, GtkWindow* parent,
                                      GtkFileChooserAction action) {
  const bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(options.title.empty() ? nullptr : options.title.c_str(), parent,
                                  action, saving ? "_Save" : "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  add_filters(chooser, options.filters);
  apply_default_path(chooser, options.default_path, saving);
  if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  return dialog;
}

// A dialog that picks Windows programs (a filter for "exe") shows the PC the program works on:
// it starts in drive C: and gives each file's Windows path.
bool picks_windows_programs(const FileDialogOptions& options) {
  for (const host::SaveDialogFilter& filter : options.filters) {
    for (const std::string& extension : filter.extensions) {
      if (equals_ignoring_ascii_case(extension, "exe")) return true;
    }
  }
  return false;
}

std::string take_text(gchar* text) {
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

}  // namespace

void show_message_dialog_now(const host::MessageDialogOptions& settings, GtkWindow* parent) {
  GtkWidget* dialog = new_message_dialog(settings, parent);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show_all(dialog);
}

void run_message_dialog(const host::MessageDialogOptions& settings, GtkWindow* parent) {
  GtkWidget* dialog = new_message_dialog(settings, parent);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

std::vector<std::string> run_open_dialog(const FileDialogOptions& options, GtkWindow* parent) {
  GtkFileChooserNative* dialog = new_file_dialog(
      options, parent,
      options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, options.multiple);
  const bool windows_programs = picks_windows_programs(options);
  if (windows_programs && options.default_path.empty()) {
    if (auto drive = platform::resolve_windows_path("C:\\"); drive.ok()) {
      gtk_file_chooser_set_current_folder(chooser, drive->local_path.c_str());
    }
  }
  std::vector<std::string> chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* node = files; node; node = node->next) {
      std::string file = take_text(static_cast<gchar*>(node->data));
      // Outside the simulated PC the local path goes on as it is, which no Windows path test
      // takes for an existing file.
      if (windows_programs) {
        file = platform::windows_path_of(path_from_utf8(file)).value_or(std::move(file));
      }
      chosen.push_back(std::move(file));
    }
    g_slist_free(files);
  }
  g_object_unref(dialog);
  return chosen;
}

std::optional<std::string> run_save_dialog(const FileDialogOptions& options, GtkWindow* parent) {
  GtkFileChooserNative* dialog = new_file_dialog(options, parent, GTK_FILE_CHOOSER_ACTION_SAVE);
  std::optional<std::string> chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    chosen = take_text(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
  }
  g_object_unref(dialog);
  return chosen;
}

}  // namespace zintrel::window_host::gtk
