// One implementation for both builds: standalone Asio carries the OS differences. Asio throws
// only where its error-code overloads cannot report (setting up the I/O context); that is caught
// here so nothing leaves the seam as an exception.
#include "platform/net.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <charconv>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/error_messages.h"
#ifndef _WIN32
#include "platform/posix/errno_error.h"
#endif

namespace zintrel::platform {
namespace {

constexpr std::uint32_t kInvalidParameter = 87;  // ERROR_INVALID_PARAMETER
constexpr std::uint32_t kTimedOut = 10060;       // WSAETIMEDOUT
constexpr std::uint32_t kHostNotFound = 11001;   // WSAHOST_NOT_FOUND

// Asio reports socket and resolver failures in the OS's own terms; the seam speaks Windows'.
std::uint32_t windows_socket_code(const std::error_code& error) {
  namespace e = asio::error;
  if (error == e::timed_out) return kTimedOut;
  if (error == e::connection_refused) return 10061;            // WSAECONNREFUSED
  if (error == e::network_unreachable) return 10051;           // WSAENETUNREACH
  if (error == e::host_unreachable) return 10065;              // WSAEHOSTUNREACH
  if (error == e::network_down) return 10050;                  // WSAENETDOWN
  if (error == e::connection_reset) return 10054;              // WSAECONNRESET
  if (error == e::connection_aborted) return 10053;            // WSAECONNABORTED
  if (error == e::address_family_not_supported) return 10047;  // WSAEAFNOSUPPORT
  if (error == e::access_denied) return 10013;                 // WSAEACCES
  if (error == e::no_buffer_space) return 10055;               // WSAENOBUFS
  if (error == e::host_not_found) return kHostNotFound;
  if (error == e::host_not_found_try_again) return 11002;   // WSATRY_AGAIN
  if (error == e::no_recovery) return 11003;                // WSANO_RECOVERY
  if (error == e::no_data) return 11004;                    // WSANO_DATA
  if (error == e::service_not_found) return 10109;          // WSATYPE_NOT_FOUND
  if (error == e::socket_type_not_supported) return 10044;  // WSAESOCKTNOSUPPORT
#ifdef _WIN32
  if (error.category() == asio::system_category()) return static_cast<std::uint32_t>(error.value());
#else
  if (error.category() == asio::system_category()) return windows_code_for_errno(error.value());
#endif
  return 31;  // ERROR_GEN_FAILURE
}

SystemError socket_error(const std::error_code& error) {
  return windows_error(windows_socket_code(error));
}

struct HostAndPort {
  std::string host;
  std::string port;  // decimal digits only, at most 65535
  bool bracketed = false;
};

std::optional<HostAndPort> split_host_and_port(std::string_view text) {
  HostAndPort parts;
  std::string_view host;
  std::string_view port;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
      return std::nullopt;
    }
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
    parts.bracketed = true;
  } else {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    // An IPv6 address needs its brackets, or its last group would be read as the port.
    if (host.find(':') != std::string_view::npos) return std::nullopt;
  }
  if (host.empty() || port.empty() || port.size() > 5) return std::nullopt;
  unsigned value = 0;
  const auto [end, status] = std::from_chars(port.data(), port.data() + port.size(), value);
  if (status != std::errc() || end != port.data() + port.size() || value > 65535) {
    return std::nullopt;
  }
  parts.host = std::string(host);
  parts.port = std::string(port);
  return parts;
}

}  // namespace

SysResult<std::vector<SocketAddress>> resolve_socket_addresses(std::string_view host_and_port) {
  const auto parts = split_host_and_port(host_and_port);
  if (!parts) return Fail(windows_error(kInvalidParameter));
  try {
    asio::io_context io(1);
    asio::ip::tcp::resolver resolver(io);
    // No "address configured" filter: a machine with only a loopback interface still resolves
    // its loopback addresses.
    auto flags = asio::ip::resolver_base::numeric_service;
    if (parts->bracketed) flags = flags | asio::ip::resolver_base::numeric_host;
    std::error_code error;
    const auto results = resolver.resolve(parts->host, parts->port, flags, error);
    if (error) return Fail(socket_error(error));
    std::vector<SocketAddress> addresses;
    for (const auto& entry : results) {
      const auto endpoint = entry.endpoint();
      addresses.push_back({endpoint.address().to_string(), endpoint.port()});
    }
    if (addresses.empty()) return Fail(windows_error(kHostNotFound));
    return addresses;
  } catch (const std::system_error& failure) {
    return Fail(socket_error(failure.code()));
  }
}

SysStatus connect_and_close(const SocketAddress& address, std::chrono::milliseconds timeout) {
  std::error_code parse_error;
  const auto ip = asio::ip::make_address(address.ip, parse_error);
  if (parse_error) return Fail(windows_error(kInvalidParameter));
  try {
    asio::io_context io(1);
    asio::ip::tcp::socket socket(io);
    std::optional<std::error_code> outcome;
    socket.async_connect(asio::ip::tcp::endpoint(ip, address.port),
                         [&outcome](const std::error_code& error) { outcome = error; });
    io.run_for(timeout);
    std::error_code ignored;
    if (!outcome) {
      // Closing cancels the attempt; its handler must still run before the socket goes.
      socket.close(ignored);
      io.restart();
      io.run();
      return Fail(windows_error(kTimedOut));
    }
    socket.close(ignored);
    if (*outcome) return Fail(socket_error(*outcome));
    return {};
  } catch (const std::system_error& failure) {
    return Fail(socket_error(failure.code()));
  }
}

}  // namespace zintrel::platform
