/*
 * Checks the socket helpers against address text and live loopback sockets.
 * resolve_socket_addresses must parse literal host:port text, with an IPv6 host in brackets, and
 * reject malformed text with code 87. connect_and_close must connect and let go within a time
 * limit, reporting a refusal as 10061 and a time-out as 10060. The listener helpers supply a port
 * on this machine that accepts, refuses or leaves a request unanswered.
 */
#include "platform/net.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/loopback_listener.h"

namespace zintrel::platform {
namespace {

using std::chrono::milliseconds;
using testing::LoopbackListener;
using testing::RefusedPort;

TEST(Net, ResolvesAddressLiterals) {
  const auto v4 = resolve_socket_addresses("127.0.0.1:8080");
  ASSERT_TRUE(v4.ok()) << v4.error().text();
  EXPECT_EQ(*v4, (std::vector<SocketAddress>{{"127.0.0.1", 8080}}));

  const auto v6 = resolve_socket_addresses("[::1]:443");
  ASSERT_TRUE(v6.ok()) << v6.error().text();
  EXPECT_EQ(*v6, (std::vector<SocketAddress>{{"::1", 443}}));
}

TEST(Net, RefusesTextThatIsNotHostAndPort) {
  // Each text lacks a part, has a port above 65535, a sign or a non-digit, or leaves an IPv6 host
  // unbracketed or half bracketed.
  for (const char* text :
       {"", "127.0.0.1", "127.0.0.1:", ":443", "127.0.0.1:65536", "127.0.0.1:44x", "127.0.0.1:+443",
        "::1:443", "[::1]443", "[::1]", "[::1:443"}) {
    const auto addresses = resolve_socket_addresses(text);
    ASSERT_FALSE(addresses.ok()) << text;
    EXPECT_EQ(addresses.error().code, 87u) << text;
  }
}

TEST(Net, ConnectsToAListenerAndClosesAtOnce) {
  LoopbackListener listener;
  const auto connected = connect_and_close({"127.0.0.1", listener.port()}, milliseconds(2000));
  EXPECT_TRUE(connected.ok()) << connected.error().text();
  EXPECT_EQ(listener.take_connection_count(), 1);
}

TEST(Net, ReportsARefusedConnection) {
  RefusedPort refused;
  const auto connected = connect_and_close({"127.0.0.1", refused.port()}, milliseconds(2000));
  ASSERT_FALSE(connected.ok());
  EXPECT_EQ(connected.error().code, 10061u) << connected.error().text();
}

TEST(Net, RefusesAnIpThatIsNoAddress) {
  // Only an address literal is accepted, so a host name fails with 87 instead of connecting.
  const auto connected = connect_and_close({"localhost", 443}, milliseconds(2000));
  ASSERT_FALSE(connected.ok());
  EXPECT_EQ(connected.error().code, 87u);
}

// A listener whose queue is full drops new connection requests unanswered, so the attempt can
// only end by the time-out. The queue fills with the attempts that still got in.
TEST(Net, GivesUpWhenTheTimeRunsOut) {
  LoopbackListener listener(0);
  std::vector<std::uint32_t> codes;
  // Attempts stop at the first failure, so the last code recorded is that failure's; a 0 stays
  // last only if all eight attempts connected.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const auto connected = connect_and_close({"127.0.0.1", listener.port()}, milliseconds(200));
    codes.push_back(connected.ok() ? 0 : connected.error().code);
    if (!connected.ok()) break;
  }
  EXPECT_EQ(codes.back(), 10060u) << "codes of the attempts: " << ::testing::PrintToString(codes);
}

}  // namespace
}  // namespace zintrel::platform
