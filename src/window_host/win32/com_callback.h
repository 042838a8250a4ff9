// The host's handlers of the web view's events and completions: one small COM object per
// handler interface around a function of ours.
#pragma once

#include <unknwn.h>

#include <atomic>
#include <exception>
#include <functional>
#include <utility>

#include "window_host/win32/com_ptr.h"

namespace zintrel::window_host::win32 {

// COM interfaces have no virtual destructor: the callback deletes itself through its own
// Release, never through the interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

template <class Interface, class Invoke = decltype(&Interface::Invoke)>
class ComCallback;

// Implements a handler interface whose one method is Invoke(Args...). No exception of ours may
// unwind into the web view, which cannot take one: a fault in the function ends the process as
// a panic does (std::terminate reports the exception being handled).
template <class Interface, class... Args>
class ComCallback<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final
    : public Interface {
 public:
  using Function = std::function<HRESULT(Args...)>;

  ComCallback(REFIID iid, Function function) : iid_(iid), function_(std::move(function)) {}

  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    try {
      return function_(args...);
    } catch (...) {
      std::terminate();
    }
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(id, iid_) || IsEqualIID(id, IID_IUnknown)) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  ~ComCallback() = default;

  const IID iid_;
  Function function_;
  std::atomic<ULONG> references_{0};
};

#pragma GCC diagnostic pop

// A handler of interface `Interface` (whose IID is `iid`, the SDK's IID_ constant) that runs
// `function`, the function's answer being Invoke's.
template <class Interface, class Function>
ComPtr<Interface> make_callback(REFIID iid, Function&& function) {
  return ComPtr<Interface>(new ComCallback<Interface>(iid, std::forward<Function>(function)));
}

}  // namespace zintrel::window_host::win32
