// An owned reference to a COM object, for the host's web view objects. MinGW's <wrl/client.h> has
// a ComPtr, but its As() takes the interface id from __uuidof, which GCC knows only for
// interfaces declared to it with __CRT_UUID_DECL; the WebView2 SDK's header declares its
// interfaces with MIDL_INTERFACE alone. So the host keeps this pointer of its own, whose query()
// takes the interface id (IID_...) by name.
#pragma once

#include <unknwn.h>

#include <utility>

namespace zintrel::window_host::win32 {

// Holds one reference, released on destruction. Copies take a reference of their own. Like the
// objects it holds, it belongs to the thread of their apartment (the event-loop thread).
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes a reference of its own to `object`.
  explicit ComPtr(T* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  // Takes over the reference a creating function handed out.
  static ComPtr adopt(T* object) {
    ComPtr held;
    held.object_ = object;
    return held;
  }
  ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComPtr() { reset(); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  void reset() {
    if (T* object = std::exchange(object_, nullptr)) object->Release();
  }
  // For an out parameter that hands over a reference: releases what was held first.
  T** receive() {
    reset();
    return &object_;
  }

  // The object's interface `U` (with its IID), or an empty pointer when it has none.
  template <class U>
  ComPtr<U> query(REFIID iid) const {
    ComPtr<U> other;
    if (object_) {
      (void)object_->QueryInterface(iid, reinterpret_cast<void**>(other.receive()));
    }
    return other;
  }

 private:
  T* object_ = nullptr;
};

}  // namespace zintrel::window_host::win32
