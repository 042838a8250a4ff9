// The files seam's Recycle Bin: the shell's file operation, told to recycle, with a sink that
// refuses every delete the shell would make permanent instead.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>

#include "platform/files.h"
#include "platform/nul_text.h"
#include "platform/win32/win32_support.h"

namespace zintrel::platform {
namespace fs = std::filesystem;
using win32::hresult_error;

namespace {

// Lives on the caller's stack for one operation, so it counts no references. COM interfaces have
// no virtual destructor: objects are released through their own methods, never deleted through
// the interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class RecycleOnlySink final : public IFileOperationProgressSink {
 public:
  // refused() is true once PreDeleteItem has cancelled an item; move_to_recycle_bin checks it
  // before the operation's own result, so such a refusal always comes back as ERROR_CANCELLED.
  bool refused() const { return refused_; }
  HRESULT failure() const { return failure_; }

  // Only IUnknown and the progress-sink interface resolve to this object; any other id clears the
  // out-pointer before returning E_NOINTERFACE.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IFileOperationProgressSink)) {
      *object = static_cast<IFileOperationProgressSink*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // AddRef and Release never free anything and never return zero, because the object lives on
  // move_to_recycle_bin's stack and must outlast PerformOperations there.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // Without the flag the item would not go to the bin (none on the drive, too large for it).
  HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD flags, IShellItem*) override {
    // A nonzero failure from this hook stops the shell from deleting the item at all, and refused_
    // lets the caller tell this cancellation from other failures.
    if ((flags & TSF_DELETE_RECYCLE_IF_POSSIBLE) != 0) return S_OK;
    refused_ = true;
    return HRESULT_FROM_WIN32(ERROR_CANCELLED);
  }
  HRESULT STDMETHODCALLTYPE PostDeleteItem(DWORD, IShellItem*, HRESULT result,
                                           IShellItem*) override {
    // A later successful item does not clear an earlier failing result, so any failure seen during
    // the run survives to the caller.
    if (FAILED(result)) failure_ = result;
    return S_OK;
  }

  // The remaining callbacks return S_OK and leave the operation unchanged; only the two delete
  // hooks carry policy.
  HRESULT STDMETHODCALLTYPE StartOperations() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE FinishOperations(HRESULT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PostRenameItem(DWORD, IShellItem*, LPCWSTR, HRESULT,
                                           IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT,
                                         IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT,
                                         IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT,
                                        IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UpdateProgress(UINT, UINT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResetTimer() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PauseTimer() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResumeTimer() override { return S_OK; }

 private:
  // Both start clean, and each call builds a fresh sink, so no result leaks from one operation
  // into the next.
  bool refused_ = false;
  HRESULT failure_ = S_OK;
};
#pragma GCC diagnostic pop

// Releases a COM object on destruction.
template <class T>
class ComPtr {
 public:
  // Holds at most one reference and releases it once on destruction; copying is deleted so two
  // owners never release the same reference.
  ComPtr() = default;
  ~ComPtr() {
    if (object_ != nullptr) object_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T* operator->() const { return object_; }
  T* get() const { return object_; }
  // Hands the raw slot to a creator function; it does not release a held object first, so it is
  // called only on an empty ComPtr, as both uses here do.
  void** receive() { return reinterpret_cast<void**>(&object_); }

 private:
  T* object_ = nullptr;
};

// The file operation wants a single-threaded apartment; a thread already in another one goes on
// in it.
class ComApartment {
 public:
  // SUCCEEDED also counts the result for a thread already in a single-threaded apartment, and that
  // call still needs its CoUninitialize; a thread in a multithreaded apartment gets a failure, so
  // initialised_ stays false and the destructor leaves its apartment alone.
  ComApartment() {
    static const auto initialise =
        win32::system_function<decltype(::CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
    initialised_ =
        initialise != nullptr &&
        SUCCEEDED(initialise(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  }
  // Uninitialises only after a successful initialise, keeping the calls paired one to one.
  ~ComApartment() {
    static const auto uninitialise =
        win32::system_function<decltype(::CoUninitialize)>(L"ole32.dll", "CoUninitialize");
    if (initialised_ && uninitialise != nullptr) uninitialise();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool initialised_ = false;
};

}  // namespace

// Steps run in a fixed order: NUL check, apartment, absolute path, COM lookups, operation and
// flags, shell item, queued delete, run, then four checks on the outcome.
SysStatus move_to_recycle_bin(const fs::path& path) {
  // A NUL inside the path would cut the string passed through c_str() short and name a different
  // item, so it is refused before anything else.
  if (path_holds_nul(path)) return Fail(nul_refusal());
  // Declared before the COM pointers, so it is destroyed after them and their Release calls run
  // while COM is still initialised.
  const ComApartment apartment;
  std::error_code error;
  // Relative paths resolve against the current directory and '/' becomes '\', e.g. "notes/a.txt"
  // in C:\work becomes C:\work\notes\a.txt.
  const fs::path absolute = fs::absolute(path, error).make_preferred();
  if (error) return Fail(windows_error(ERROR_BAD_PATHNAME));

  // The shell and COM libraries are loaded when first needed, as the program's short modes never
  // need them.
  static const auto create_instance =
      win32::system_function<decltype(::CoCreateInstance)>(L"ole32.dll", "CoCreateInstance");
  static const auto create_item = win32::system_function<decltype(::SHCreateItemFromParsingName)>(
      L"shell32.dll", "SHCreateItemFromParsingName");
  if (create_instance == nullptr || create_item == nullptr) return Fail(win32::last_error());
  ComPtr<IFileOperation> operation;
  HRESULT result = create_instance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_IFileOperation,
                                   operation.receive());
  if (FAILED(result)) return Fail(hresult_error(result));
  // FOFX_RECYCLEONDELETE with FOF_ALLOWUNDO asks for recycling; the NOCONFIRMATION, NOERRORUI and
  // SILENT flags keep the shell from showing any dialog; FOFX_EARLYFAILURE stops at the first
  // failure.
  result = operation->SetOperationFlags(FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI |
                                        FOF_SILENT | FOFX_RECYCLEONDELETE | FOFX_EARLYFAILURE);
  if (FAILED(result)) return Fail(hresult_error(result));

  ComPtr<IShellItem> item;
  result = create_item(absolute.c_str(), nullptr, IID_IShellItem, item.receive());
  if (FAILED(result)) return Fail(hresult_error(result));

  RecycleOnlySink sink;
  result = operation->DeleteItem(item.get(), &sink);
  if (FAILED(result)) return Fail(hresult_error(result));
  // The refusal is checked before this result, since the cancelled item can also surface here as a
  // failure or an abort.
  result = operation->PerformOperations();
  if (sink.refused()) return Fail(windows_error(ERROR_CANCELLED));
  if (FAILED(result)) return Fail(hresult_error(result));
  // A per-item failure can leave PerformOperations itself reporting success, so the sink's record
  // is checked separately.
  if (FAILED(sink.failure())) return Fail(hresult_error(sink.failure()));
  BOOL aborted = FALSE;
  // Catches cancellations that left every other result successful; if the query itself fails, the
  // delete is taken as done.
  if (SUCCEEDED(operation->GetAnyOperationsAborted(&aborted)) && aborted) {
    return Fail(windows_error(ERROR_CANCELLED));
  }
  return {};
}

}  // namespace zintrel::platform
