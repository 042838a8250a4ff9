// sc.exe, as far as the program uses it: "qc", "config <name> start= <type>", "stop" and
// "start" on the services of services.json. It prints what Windows' sc prints, errors included,
// on its standard output, and exits with Windows' error code. A service settles at once (a
// stopped service is stopped when sc returns) unless the state file says it ignores a stop.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/result.h"
#include "platform/sim/state/sim_pc.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

// Each code is both the exit code and the number printed in the "FAILED" line by failed().
constexpr int kAlreadyRunning = 1056;
constexpr int kServiceDisabled = 1058;
constexpr int kServiceDoesNotExist = 1060;
constexpr int kNotStarted = 1062;
constexpr int kStateUnreadable = 1117;

// The only values change_start_type accepts after "start="; any other leaves the call to other
// handlers.
constexpr std::array<const char*, 4> kStartTypes = {"auto", "delayed-auto", "demand", "disabled"};

// Anything not matched here, "demand" and unknown values alike, shows as demand start.
std::string start_type_field(const std::string& start_type) {
  if (start_type == "auto") return "2   AUTO_START";
  if (start_type == "delayed-auto") return "2   AUTO_START  (DELAYED)";
  if (start_type == "disabled") return "4   DISABLED";
  return "3   DEMAND_START";
}

// A number outside 1 to 7 prints bare, with no name.
std::string state_field(std::uint32_t state) {
  switch (state) {
    case 1: return "1  STOPPED";
    case 2: return "2  START_PENDING";
    case 3: return "3  STOP_PENDING";
    case 4: return "4  RUNNING";
    case 5: return "5  CONTINUE_PENDING";
    case 6: return "6  PAUSE_PENDING";
    case 7: return "7  PAUSED";
    default: return std::to_string(state);
  }
}

// Prints sc's failure block on standard output, not standard error, and returns the code so a
// change lambda can return it as the exit code.
int failed(const std::string& call, int code, const std::string& message) {
  print_output("[SC] " + call + " FAILED " + std::to_string(code) + ":\r\n\r\n" + message +
               "\r\n\r\n");
  return code;
}

// Prints the state it is given, not the stored one: stop prints 3 and start prints 2 while they
// store 1 (or 3) and 4.
void print_status(const std::string& name, std::uint32_t state) {
  print_output("\r\nSERVICE_NAME: " + name +
               "\r\n"
               "        TYPE               : 10  WIN32_OWN_PROCESS  \r\n"
               "        STATE              : " +
               state_field(state) +
               "\r\n"
               "                                (STOPPABLE, NOT_PAUSABLE, ACCEPTS_SHUTDOWN)\r\n"
               "        WIN32_EXIT_CODE    : 0  (0x0)\r\n"
               "        SERVICE_EXIT_CODE  : 0  (0x0)\r\n"
               "        CHECKPOINT         : 0x0\r\n"
               "        WAIT_HINT          : 0x0\r\n");
}

// The service's entry, changed by `change`, which gives the exit code; a service that is not
// installed fails as Windows' OpenService does.
int with_service(const ToolCall& call, const std::string& name,
                 const std::function<int(Json& service)>& change) {
  int exit_code = 0;
  // The lookup runs inside update_state, so reading, changing and storing the "services" state
  // happen in one call.
  auto updated = platform::sim::update_state(call.root, "services", [&](Json& services) -> Status {
    // A state that is not an object counts as having no services.
    const auto service = services.is_object() ? services.find(name) : services.end();
    if (service == services.end() || !service->is_object()) {
      exit_code = failed("OpenService", kServiceDoesNotExist,
                         "The specified service does not exist as an installed service.");
      // Fail tells update_state nothing changed; exit_code already holds 1060 and the message is
      // printed.
      return Fail("unchanged");
    }
    exit_code = change(*service);
    return Ok();
  });
  // Only a failure nobody reported yet is printed here: a missing service leaves exit_code at
  // 1060, while update_state failing before the lambda ran, or after a change returned 0, leaves
  // it at 0 and gives 1117 with the state's own error.
  if (!updated.ok() && exit_code == 0) {
    print_error("sc: " + updated.error() + "\r\n");
    return kStateUnreadable;
  }
  return exit_code;
}

// Gives the fallback when the key is absent or not a string.
std::string text_of(const Json& service, const char* key, const char* fallback) {
  const auto it = service.find(key);
  return it != service.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// A missing "state", or one that is not an unsigned number, counts as 1, which state_field prints
// as STOPPED.
std::uint32_t state_of(const Json& service) {
  const auto it = service.find("state");
  return it != service.end() && it->is_number_unsigned() ? it->get<std::uint32_t>() : 1;
}

std::optional<int> query_config(const ToolCall& call) {
  if (call.arguments.size() != 2 || call.arguments[0] != "qc") return std::nullopt;
  const std::string& name = call.arguments[1];
  // Only START_TYPE comes from the entry; every other line is fixed text, the same for any service
  // name.
  return with_service(call, name, [&](Json& service) {
    print_output(
        "[SC] QueryServiceConfig SUCCESS\r\n\r\n"
        "SERVICE_NAME: " +
        name +
        "\r\n"
        "        TYPE               : 10  WIN32_OWN_PROCESS \r\n"
        "        START_TYPE         : " +
        start_type_field(text_of(service, "start_type", "demand")) +
        "\r\n"
        "        ERROR_CONTROL      : 1   NORMAL\r\n"
        "        BINARY_PATH_NAME   : C:\\WINDOWS\\system32\\SearchIndexer.exe "
        "/Embedding\r\n"
        "        LOAD_ORDER_GROUP   : \r\n"
        "        TAG                : 0\r\n"
        "        DISPLAY_NAME       : Windows Search\r\n"
        "        DEPENDENCIES       : RPCSS\r\n"
        "                           : BrokerInfrastructure\r\n"
        "        SERVICE_START_NAME : LocalSystem\r\n");
    return 0;
  });
}

std::optional<int> change_start_type(const ToolCall& call) {
  const auto& args = call.arguments;
  if (args.size() != 4 || args[0] != "config" || args[2] != "start=") return std::nullopt;
  const std::string& start_type = args[3];
  if (std::find(kStartTypes.begin(), kStartTypes.end(), start_type) == kStartTypes.end()) {
    return std::nullopt;
  }
  return with_service(call, args[1], [&](Json& service) {
    service["start_type"] = start_type;
    print_output("[SC] ChangeServiceConfig SUCCESS\r\n");
    return 0;
  });
}

std::optional<int> stop(const ToolCall& call) {
  if (call.arguments.size() != 2 || call.arguments[0] != "stop") return std::nullopt;
  const std::string& name = call.arguments[1];
  return with_service(call, name, [&](Json& service) {
    // Stopping a stopped service fails with 1062 and leaves the entry as it was.
    if (state_of(service) == 1) {
      return failed("ControlService", kNotStarted, "The service has not been started.");
    }
    const auto ignores = service.find("ignores_stop");
    // Only a boolean true "ignores_stop" keeps the service at 3 after sc returns; otherwise it
    // settles at 1 at once.
    const bool hangs = ignores != service.end() && ignores->is_boolean() && ignores->get<bool>();
    print_status(name, 3);
    service["state"] = hangs ? 3 : 1;
    return 0;
  });
}

std::optional<int> start(const ToolCall& call) {
  if (call.arguments.size() != 2 || call.arguments[0] != "start") return std::nullopt;
  const std::string& name = call.arguments[1];
  return with_service(call, name, [&](Json& service) {
    // The disabled check comes first, so a disabled service that is running reports 1058, not
    // 1056.
    if (text_of(service, "start_type", "demand") == "disabled") {
      return failed("StartService", kServiceDisabled,
                    "The service cannot be started, either because it is disabled or because it "
                    "has no enabled devices associated with it.");
    }
    // Any state other than 1 counts as running, including one held at 3 by "ignores_stop".
    if (state_of(service) != 1) {
      return failed("StartService", kAlreadyRunning,
                    "An instance of the service is already running.");
    }
    print_status(name, 2);
    service["state"] = 4;
    return 0;
  });
}

// Each handler returns nullopt for argument shapes not its own; they differ in the first argument,
// so at most one matches a call.
constexpr Handler kScHandlers[] = {query_config, change_start_type, stop, start};

}  // namespace

std::span<const Handler> sc_handlers() { return kScHandlers; }

}  // namespace zintrel::sim_tool
