#include "platform/threads.h"

#include "common/thread_name.h"
#include "platform/fatal_faults.h"
#include "platform/win32/win32_support.h"

namespace zintrel::platform {
using win32::last_error;

namespace {

struct StartData {
  std::string name;
  std::function<void()> body;
};

using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);

// SetThreadDescription arrived with Windows 10 1607; looked up so that an older kernel32 (or one
// without it) still loads us.
SetThreadDescriptionFunction find_set_thread_description() {
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return nullptr;
  // Through void(*)(): the one function type a cast may pass through without a warning.
  return reinterpret_cast<SetThreadDescriptionFunction>(
      reinterpret_cast<void (*)()>(::GetProcAddress(kernel, "SetThreadDescription")));
}

void set_os_thread_name(const std::string& name) {
  static const SetThreadDescriptionFunction set_description = find_set_thread_description();
  if (set_description == nullptr) return;
  if (auto wide = win32::to_wide(name)) set_description(::GetCurrentThread(), wide->c_str());
}

// An exception escaping the body is a panic: noexcept sends it to std::terminate here, on the
// thread that threw, where the crash reporter can see it.
void run_body(const std::function<void()>& body) noexcept { body(); }

DWORD WINAPI thread_main(void* raw) {
  const std::unique_ptr<StartData> start(static_cast<StartData*>(raw));
  prepare_thread_for_fatal_faults();
  set_os_thread_name(start->name);
  set_current_thread_name(start->name);
  run_body(start->body);
  return 0;
}

}  // namespace

struct Thread::Impl {
  HANDLE handle;
};

Thread::Thread() = default;
Thread::Thread(Thread&&) noexcept = default;

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    if (joinable()) detach();
    impl_ = std::move(other.impl_);
  }
  return *this;
}

Thread::~Thread() {
  if (joinable()) detach();
}

SysResult<Thread> Thread::spawn(std::string name, std::size_t stack_size,
                                std::function<void()> body) {
  auto start = std::make_unique<StartData>(StartData{std::move(name), std::move(body)});
  // The size reserves address space for the stack; pages are committed as it grows.
  const DWORD flags = stack_size != 0 ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0;
  HANDLE handle = ::CreateThread(nullptr, stack_size, thread_main, start.get(), flags, nullptr);
  if (handle == nullptr) return Fail(last_error());
  start.release();  // the thread owns it now
  Thread thread;
  thread.impl_ = std::make_unique<Impl>(Impl{handle});
  return thread;
}

void Thread::join() {
  if (!impl_) return;
  ::WaitForSingleObject(impl_->handle, INFINITE);
  ::CloseHandle(impl_->handle);
  impl_.reset();
}

void Thread::detach() {
  if (!impl_) return;
  ::CloseHandle(impl_->handle);
  impl_.reset();
}

bool Thread::joinable() const { return impl_ != nullptr; }

}  // namespace zintrel::platform
