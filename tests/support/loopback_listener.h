// Loopback TCP endpoints for the probe tests: a listener that counts the connections made to
// it, and a port that refuses every connection.
#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <cstdint>
#include <string>

namespace zintrel::testing {

inline std::string loopback_target(std::uint16_t port) {
  return "127.0.0.1:" + std::to_string(port);
}

// A socket listening on 127.0.0.1 at a port the system picked. Connections queue up unaccepted
// until counted; `backlog` bounds that queue.
class LoopbackListener {
 public:
  explicit LoopbackListener(int backlog = asio::socket_base::max_listen_connections)
      : acceptor_(io_) {
    const asio::ip::tcp::endpoint any_port(asio::ip::address_v4::loopback(), 0);
    acceptor_.open(any_port.protocol());
    acceptor_.bind(any_port);
    acceptor_.listen(backlog);
  }

  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  std::string target() const { return loopback_target(port()); }

  // How many connections were made since the last count. Makes one more connection itself and
  // accepts until that one comes out of the queue, so a connection made before this call is
  // never missed, however late the system queued it. Needs room in the queue for one more.
  int take_connection_count() {
    asio::ip::tcp::socket marker(io_);
    marker.connect(acceptor_.local_endpoint());
    const auto marker_end = marker.local_endpoint();
    int count = 0;
    for (;;) {
      asio::ip::tcp::socket accepted(io_);
      acceptor_.accept(accepted);
      asio::error_code error;
      const auto peer = accepted.remote_endpoint(error);
      if (!error && peer == marker_end) return count;
      ++count;
    }
  }

 private:
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
};

// A loopback port held bound but not listening, so nothing else takes it and every connection
// to it is refused.
class RefusedPort {
 public:
  RefusedPort() : socket_(io_) {
    const asio::ip::tcp::endpoint any_port(asio::ip::address_v4::loopback(), 0);
    socket_.open(any_port.protocol());
    socket_.bind(any_port);
  }

  std::uint16_t port() const { return socket_.local_endpoint().port(); }
  std::string target() const { return loopback_target(port()); }

 private:
  asio::io_context io_;
  asio::ip::tcp::socket socket_;
};

}  // namespace zintrel::testing
