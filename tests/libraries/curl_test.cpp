// libcurl as built for this program: a GET to a loopback server started here.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <asio/ip/tcp.hpp>
#include <asio/read_until.hpp>
#include <asio/streambuf.hpp>
#include <asio/write.hpp>

#include <set>
#include <string>
#include <thread>

namespace zintrel {
namespace {

// Answers one request on 127.0.0.1 with a fixed response and keeps the request's head.
class OneResponseServer {
 public:
  // Binds to port 0 so the system picks a free loopback port, and url() reads the chosen port back
  // from the acceptor. listen() runs before the thread starts, so a client that connects right
  // after construction is queued rather than refused.
  explicit OneResponseServer(std::string response) : response_(std::move(response)) {
    const asio::ip::tcp::endpoint any_port(asio::ip::address_v4::loopback(), 0);
    acceptor_.open(any_port.protocol());
    acceptor_.bind(any_port);
    acceptor_.listen();
    thread_ = std::thread([this] { serve(); });
  }
  // Joining waits for serve() to return, which happens after the response is written or at the
  // first error. Until then head_ and the acceptor stay alive.
  ~OneResponseServer() { thread_.join(); }
  OneResponseServer(const OneResponseServer&) = delete;
  OneResponseServer& operator=(const OneResponseServer&) = delete;

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + path;
  }
  // Valid once the client has its answer.
  const std::string& request_head() const { return head_; }

 private:
  void serve() {
    asio::error_code error;
    asio::ip::tcp::socket socket(io_);
    acceptor_.accept(socket, error);
    if (error) return;
    asio::streambuf request;
    // read_until returns the length up to and including the blank line that ends the head. The
    // streambuf may hold bytes past it, and only that length is copied into head_.
    const std::size_t size = asio::read_until(socket, request, "\r\n\r\n", error);
    if (error) return;
    head_.assign(asio::buffers_begin(request.data()), asio::buffers_begin(request.data()) + size);
    asio::write(socket, asio::buffer(response_), error);
  }

  std::string response_;
  std::string head_;
  // io_ is declared before acceptor_, so the acceptor is built on a context that already exists
  // and is destroyed before it.
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_{io_};
  std::thread thread_;
};

// A libcurl write callback that gets size * count bytes per call. Returning that same count tells
// libcurl every byte was taken; any other value makes the transfer fail.
std::size_t append_to(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

TEST(CurlTest, AGetReadsTheStatusAndTheBodyOfALoopbackServer) {
  ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
  const std::string body = "{\"version\":\"1.14.4\"}";
  // Content-Length and Connection: close tell libcurl where the body ends. A 203 status differs
  // from the usual 200, so the check below shows the code was read from the reply.
  OneResponseServer server(
      "HTTP/1.1 203 Non-Authoritative Information\r\n"
      "Content-Type: application/json\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  std::string received;
  long status = 0;
  {
    CURL* curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    curl_easy_setopt(curl, CURLOPT_URL, server.url("/feed.json").c_str());
    // An empty proxy string tells libcurl to use no proxy, so proxy variables in the environment
    // cannot divert the loopback request.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // whatever the environment says
    // libcurl reads option values through varargs, so numbers must be passed as long, hence 30L.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_to);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    // CURLINFO_RESPONSE_CODE writes a long, which is why status is declared long.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
  }
  EXPECT_EQ(status, 203);
  EXPECT_EQ(received, body);
  EXPECT_TRUE(server.request_head().starts_with("GET /feed.json HTTP/1.1\r\n"))
      << server.request_head();
  curl_global_cleanup();
}

#ifdef _WIN32
// The Windows program speaks HTTP and HTTPS only, through the system's TLS stack.
TEST(CurlTest, TheWindowsBuildSpeaksHttpAndHttpsThroughSchannelOnly) {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  std::set<std::string> protocols;
  // The protocol list is a null-terminated array of names. Collecting them in a set makes the
  // comparison ignore their order.
  for (const char* const* p = info->protocols; *p != nullptr; ++p) protocols.emplace(*p);
  EXPECT_EQ(protocols, (std::set<std::string>{"http", "https"}));
  ASSERT_NE(info->ssl_version, nullptr);
  EXPECT_EQ(std::string(info->ssl_version), "Schannel");
  // The asynchronous DNS feature bit must be set while no c-ares version is reported, so lookups
  // are asynchronous without c-ares.
  EXPECT_EQ(info->features & CURL_VERSION_ASYNCHDNS, CURL_VERSION_ASYNCHDNS);
  EXPECT_EQ(info->ares, nullptr);
}
#endif

}  // namespace
}  // namespace zintrel
