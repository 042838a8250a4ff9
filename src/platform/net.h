// Network seam: just enough TCP to learn whether an address answers. Names are resolved and
// connections opened and closed again at once; no data is ever sent.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/system_error.h"

namespace zintrel::platform {

// One resolved TCP endpoint: an IP address in its text form ("1.1.1.1", "::1") and a port.
struct SocketAddress {
  std::string ip;
  std::uint16_t port = 0;

  bool operator==(const SocketAddress&) const = default;
};

// Resolves "host:port" to the TCP addresses the system's resolver gives, in its order. The host
// is an IPv4 address, a host name, or an IPv6 address in brackets ("[::1]:443"); the port is a
// decimal number. Text of another shape fails with code 87; a resolver failure has the Windows
// socket code (11001: no such host, 11002: try again later, ...). Never gives an empty list.
// Blocks for as long as the system's resolver takes.
[[nodiscard]] SysResult<std::vector<SocketAddress>> resolve_socket_addresses(
    std::string_view host_and_port);

// Opens a TCP connection to `address`, waiting at most `timeout` for it to be made, and closes it
// again at once. Fails with the Windows socket code: 10060 when the time ran out, 10061 when the
// other side refused, 10051 or 10065 when there is no route; 87 for an `ip` that is no address.
[[nodiscard]] SysStatus connect_and_close(const SocketAddress& address,
                                          std::chrono::milliseconds timeout);

}  // namespace zintrel::platform
