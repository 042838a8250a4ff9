// The service status seam on the simulated PC: the state recorded in services.json.
#include "platform/error_messages.h"
#include "platform/service_status.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_services.h"

namespace zintrel::platform {
namespace {

constexpr std::uint32_t kServiceDoesNotExist = 1060;
// What a service control manager that cannot read its own database answers.
constexpr std::uint32_t kDeviceIoError = 1117;

}  // namespace

Expected<std::uint32_t, ServiceQueryError> query_service_state(std::string_view name) {
  auto services = sim::read_state(sim::kServicesState);
  if (!services.ok() || !services->is_object()) {
    return Fail(
        ServiceQueryError{ServiceQueryStep::connect_manager, windows_error(kDeviceIoError)});
  }
  const auto service = services->find(std::string(name));
  if (service == services->end() || !service->is_object()) {
    return Fail(
        ServiceQueryError{ServiceQueryStep::open_service, windows_error(kServiceDoesNotExist)});
  }
  const auto state = service->find("state");
  if (state == service->end() || !state->is_number_unsigned()) {
    return Fail(ServiceQueryError{ServiceQueryStep::query_status, windows_error(kDeviceIoError)});
  }
  return state->get<std::uint32_t>();
}

}  // namespace zintrel::platform
