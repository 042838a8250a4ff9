// An HTTPS server on 127.0.0.1 for tests of the updater's transport: its certificate is signed
// by a certificate authority made at run time, whose PEM file is the one a client may trust, so
// every check of the client stays on. Each path answers as the test set it; every request is
// recorded. Linux build only.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace zintrel::testing {

struct TestAnswer {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  bool announce_length = true;  // false: chunked, with no Content-Length
};

class HttpsTestServer {
 public:
  // Writes the authority's certificate to `folder`/ca.pem and starts serving.
  explicit HttpsTestServer(const std::filesystem::path& folder);
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  // Answers GET `path` with `answer` from now on; an unset path answers 404.
  void set(const std::string& path, TestAnswer answer);
  // "https://127.0.0.1:<port><path>".
  std::string url(std::string_view path) const;
  const std::filesystem::path& ca_file() const { return ca_file_; }

  struct Request {
    std::string path;
    std::string accept;
  };
  std::vector<Request> requests() const;

 private:
  std::filesystem::path ca_file_;
  std::unique_ptr<httplib::SSLServer> server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, TestAnswer> answers_;
  std::vector<Request> requests_;
};

}  // namespace zintrel::testing
