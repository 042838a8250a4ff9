#include "window_host/win32/dialogs.h"

#include <objbase.h>
#include <shobjidl.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "common/utf.h"
#include "platform/error_messages.h"
#include "platform/files.h"
#include "window_host/win32/com_ptr.h"
#include "window_host/win32/system_text.h"
#include "window_host/win32/wide_text.h"

namespace zintrel::window_host::win32 {
namespace fs = std::filesystem;
namespace {

// The item dialogs want a single-threaded apartment. The event-loop thread is in one already; a
// thread in another apartment goes on in it.
class ComApartment {
 public:
  ComApartment()
      : initialised_(SUCCEEDED(
            ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComApartment() {
    if (initialised_) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool initialised_;
};

Failure<std::string> dialog_failure(HRESULT result) {
  return Fail("the file dialog could not be shown: " + hresult_text(result));
}

bool cancelled(HRESULT result) { return result == HRESULT_FROM_WIN32(ERROR_CANCELLED); }

UINT icon_of(host::MessageDialogKind kind) {
  switch (kind) {
    case host::MessageDialogKind::warning: return MB_ICONWARNING;
    case host::MessageDialogKind::error: return MB_ICONERROR;
    case host::MessageDialogKind::info: break;
  }
  return MB_ICONINFORMATION;
}

bool is_folder(const fs::path& path) {
  const auto info = platform::entry_info(path, /*follow_links=*/true);
  return info.ok() && info->is_directory;
}

// The filters as the dialog takes them: each name with its patterns ("*.md;*.markdown"). The
// texts live here as long as the dialog reads them.
class FileTypes {
 public:
  explicit FileTypes(const std::vector<host::SaveDialogFilter>& filters) {
    for (const host::SaveDialogFilter& filter : filters) {
      if (filter.extensions.empty()) continue;  // it would match nothing
      std::wstring patterns;
      for (const std::string& extension : filter.extensions) {
        if (!patterns.empty()) patterns += L';';
        patterns += L"*." + shown_text(extension);
      }
      names_.push_back(shown_text(filter.name));
      patterns_.push_back(std::move(patterns));
    }
    for (std::size_t index = 0; index < names_.size(); ++index) {
      entries_.push_back(COMDLG_FILTERSPEC{names_[index].c_str(), patterns_[index].c_str()});
    }
  }
  FileTypes(const FileTypes&) = delete;
  FileTypes& operator=(const FileTypes&) = delete;

  bool empty() const { return entries_.empty(); }
  UINT count() const { return static_cast<UINT>(entries_.size()); }
  const COMDLG_FILTERSPEC* entries() const { return entries_.data(); }

 private:
  std::vector<std::wstring> names_;
  std::vector<std::wstring> patterns_;
  std::vector<COMDLG_FILTERSPEC> entries_;
};

HRESULT set_folder(IFileDialog* dialog, const fs::path& folder) {
  std::error_code error;
  const fs::path absolute = fs::absolute(folder, error).make_preferred();
  if (error) return E_INVALIDARG;
  ComPtr<IShellItem> item;
  const HRESULT result = ::SHCreateItemFromParsingName(absolute.c_str(), nullptr, IID_IShellItem,
                                                       reinterpret_cast<void**>(item.receive()));
  if (FAILED(result)) return result;
  return dialog->SetFolder(item.get());
}

// A default path may name a folder, a file in a folder, or only a file name. It is a hint: what
// of it cannot be applied is left out.
void apply_default_path(IFileDialog* dialog, const std::string& default_path, bool names_file) {
  if (default_path.empty()) return;
  const fs::path path = path_from_utf8(default_path).make_preferred();
  if (is_folder(path)) {
    (void)set_folder(dialog, path);
    return;
  }
  if (path.has_parent_path() && is_folder(path.parent_path())) {
    (void)set_folder(dialog, path.parent_path());
  }
  if (names_file && path.has_filename()) (void)dialog->SetFileName(path.filename().c_str());
}

HRESULT configure(IFileDialog* dialog, const FileDialogOptions& options, const FileTypes& types,
                  FILEOPENDIALOGOPTIONS wanted) {
  FILEOPENDIALOGOPTIONS flags = 0;
  HRESULT result = dialog->GetOptions(&flags);
  if (FAILED(result)) return result;
  // Only what has a path: the callers open and write the files themselves.
  result = dialog->SetOptions(flags | FOS_FORCEFILESYSTEM | wanted);
  if (FAILED(result)) return result;
  if (!options.title.empty()) {
    result = dialog->SetTitle(shown_text(options.title).c_str());
    if (FAILED(result)) return result;
  }
  if (!options.directory && !types.empty()) {
    result = dialog->SetFileTypes(types.count(), types.entries());
    if (FAILED(result)) return result;
  }
  apply_default_path(dialog, options.default_path, !options.directory);
  return S_OK;
}

Result<std::string> path_of(IShellItem* item) {
  PWSTR name = nullptr;
  const HRESULT result = item->GetDisplayName(SIGDN_FILESYSPATH, &name);
  if (FAILED(result)) return Fail("the chosen item has no path: " + hresult_text(result));
  std::optional<std::string> text = utf16_to_utf8(reinterpret_cast<const char16_t*>(name));
  ::CoTaskMemFree(name);
  if (!text) return Fail("the chosen path is not valid Unicode");
  return *std::move(text);
}

}  // namespace

Status run_message_dialog(const host::MessageDialogOptions& settings, HWND owner) {
  const std::wstring message = shown_text(settings.message);
  const std::wstring title = shown_text(settings.title);
  if (::MessageBoxW(owner, message.c_str(), title.c_str(),
                    MB_OK | MB_SETFOREGROUND | icon_of(settings.kind)) == 0) {
    return Fail("the message dialog could not be shown: " +
                platform::windows_error(::GetLastError()).text());
  }
  return Ok();
}

Result<std::vector<std::string>> run_open_dialog(const FileDialogOptions& options, HWND owner) {
  const ComApartment apartment;
  ComPtr<IFileOpenDialog> dialog;
  HRESULT result =
      ::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                         reinterpret_cast<void**>(dialog.receive()));
  if (FAILED(result)) return dialog_failure(result);
  const FileTypes types(options.filters);
  FILEOPENDIALOGOPTIONS wanted = FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST;
  if (options.directory) wanted |= FOS_PICKFOLDERS;
  if (options.multiple) wanted |= FOS_ALLOWMULTISELECT;
  result = configure(dialog.get(), options, types, wanted);
  if (FAILED(result)) return dialog_failure(result);

  result = dialog->Show(owner);
  if (cancelled(result)) return std::vector<std::string>{};
  if (FAILED(result)) return dialog_failure(result);
  ComPtr<IShellItemArray> items;
  result = dialog->GetResults(items.receive());
  if (FAILED(result)) return dialog_failure(result);
  DWORD count = 0;
  result = items->GetCount(&count);
  if (FAILED(result)) return dialog_failure(result);
  std::vector<std::string> chosen;
  for (DWORD index = 0; index < count; ++index) {
    ComPtr<IShellItem> item;
    result = items->GetItemAt(index, item.receive());
    if (FAILED(result)) return dialog_failure(result);
    auto path = path_of(item.get());
    if (!path.ok()) return Fail(path.error());
    chosen.push_back(*std::move(path));
  }
  return chosen;
}

Result<std::optional<std::string>> run_save_dialog(const FileDialogOptions& options, HWND owner) {
  const ComApartment apartment;
  ComPtr<IFileSaveDialog> dialog;
  HRESULT result =
      ::CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSaveDialog,
                         reinterpret_cast<void**>(dialog.receive()));
  if (FAILED(result)) return dialog_failure(result);
  FileDialogOptions file_options = options;
  file_options.directory = false;
  const FileTypes types(file_options.filters);
  result = configure(dialog.get(), file_options, types,
                     FOS_OVERWRITEPROMPT | FOS_PATHMUSTEXIST | FOS_NOREADONLYRETURN);
  if (FAILED(result)) return dialog_failure(result);
  // A name typed without an extension gets the one of the chosen file type, as Windows users
  // expect of a save dialog with file types.
  if (!types.empty()) {
    const std::string& extension = options.filters.front().extensions.empty()
                                       ? std::string()
                                       : options.filters.front().extensions.front();
    if (!extension.empty() && extension != "*") {
      (void)dialog->SetDefaultExtension(shown_text(extension).c_str());
    }
  }

  result = dialog->Show(owner);
  if (cancelled(result)) return std::optional<std::string>{};
  if (FAILED(result)) return dialog_failure(result);
  ComPtr<IShellItem> item;
  result = dialog->GetResult(item.receive());
  if (FAILED(result)) return dialog_failure(result);
  auto path = path_of(item.get());
  if (!path.ok()) return Fail(path.error());
  return std::optional<std::string>(*std::move(path));
}

Result<std::vector<std::string>> DialogHost::open_dialog(std::string_view window,
                                                         const FileDialogOptions& options) const {
  std::optional<Result<std::vector<std::string>>> chosen;
  loop_.run_and_wait([&] { chosen.emplace(run_open_dialog(options, owner_of_(window))); });
  return *std::move(chosen);
}

Result<std::optional<std::string>> DialogHost::save_dialog(std::string_view window,
                                                           const FileDialogOptions& options) const {
  std::optional<Result<std::optional<std::string>>> chosen;
  loop_.run_and_wait([&] { chosen.emplace(run_save_dialog(options, owner_of_(window))); });
  return *std::move(chosen);
}

Status DialogHost::message_dialog(std::string_view window,
                                  const host::MessageDialogOptions& settings) const {
  std::optional<Status> shown;
  loop_.run_and_wait([&] { shown.emplace(run_message_dialog(settings, owner_of_(window))); });
  return *std::move(shown);
}

void DialogHost::show_message_dialog(host::MessageDialogOptions settings) const {
  loop_.post([owner_of = owner_of_, settings = std::move(settings)] {
    const HWND owner = settings.parent_window ? owner_of(*settings.parent_window) : nullptr;
    (void)run_message_dialog(settings, owner);
  });
}

}  // namespace zintrel::window_host::win32
