// Seam for asking the service control manager of this machine how a service is doing.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/result.h"
#include "common/system_error.h"

namespace zintrel::platform {

// A service's current state, numbered as the service control manager numbers it.
inline constexpr std::uint32_t kServiceStopped = 1;
inline constexpr std::uint32_t kServiceStartPending = 2;
inline constexpr std::uint32_t kServiceStopPending = 3;
inline constexpr std::uint32_t kServiceRunning = 4;
inline constexpr std::uint32_t kServiceContinuePending = 5;
inline constexpr std::uint32_t kServicePausePending = 6;
inline constexpr std::uint32_t kServicePaused = 7;

// The step of the query that failed, so that callers can word each failure on its own.
enum class ServiceQueryStep {
  connect_manager,  // the service control manager could not be reached
  open_service,     // the service could not be opened (1060 when there is no such service)
  query_status,     // its status could not be read
};

struct ServiceQueryError {
  ServiceQueryStep step = ServiceQueryStep::connect_manager;
  SystemError error;
};

// The current state of service `name`: connects to the local service control manager with
// connect access only, opens the service with query-status access only and reads its process
// status. Every handle opened is closed again before returning, on every path.
[[nodiscard]] Expected<std::uint32_t, ServiceQueryError> query_service_state(std::string_view name);

}  // namespace zintrel::platform
