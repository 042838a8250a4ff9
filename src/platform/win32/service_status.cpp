/*
 * Reports a Windows service's current state as a raw number by opening the service control
 * manager, then the service, then querying its status, each through a handle closed when it leaves
 * scope. A failure carries the step that failed together with the system error, so a caller can
 * tell an unreachable manager from a service that cannot be opened or queried.
 */
#include "platform/service_status.h"

#include "platform/win32/win32_support.h"

namespace zintrel::platform {
namespace {

// Closes a service control manager or service handle on destruction.
class ScopedServiceHandle {
 public:
  explicit ScopedServiceHandle(SC_HANDLE handle) : handle_(handle) {}
  ~ScopedServiceHandle() {
    if (handle_ != nullptr) ::CloseServiceHandle(handle_);
  }
  ScopedServiceHandle(const ScopedServiceHandle&) = delete;
  ScopedServiceHandle& operator=(const ScopedServiceHandle&) = delete;

  bool is_valid() const { return handle_ != nullptr; }
  SC_HANDLE get() const { return handle_; }

 private:
  SC_HANDLE handle_;
};

Failure<ServiceQueryError> failed(ServiceQueryStep step, SystemError error) {
  return Fail(ServiceQueryError{step, std::move(error)});
}

}  // namespace

Expected<std::uint32_t, ServiceQueryError> query_service_state(std::string_view name) {
  const std::optional<std::wstring> wide_name = win32::to_wide(name);
  ScopedServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager.is_valid()) return failed(ServiceQueryStep::connect_manager, win32::last_error());
  // The name is converted first, but a failed conversion is reported only after the manager has
  // opened, under open_service.
  if (!wide_name) {
    return failed(ServiceQueryStep::open_service, windows_error(win32::kInvalidParameter));
  }
  ScopedServiceHandle service(
      ::OpenServiceW(manager.get(), wide_name->c_str(), SERVICE_QUERY_STATUS));
  if (!service.is_valid()) return failed(ServiceQueryStep::open_service, win32::last_error());
  SERVICE_STATUS_PROCESS status{};
  DWORD needed = 0;
  if (!::QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO,
                              reinterpret_cast<BYTE*>(&status), sizeof status, &needed)) {
    return failed(ServiceQueryStep::query_status, win32::last_error());
  }
  // dwCurrentState is passed on unmapped.
  return static_cast<std::uint32_t>(status.dwCurrentState);
}

}  // namespace zintrel::platform
