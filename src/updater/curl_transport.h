// The program's HTTP transport for the updater: libcurl, HTTPS only (redirects included), the
// server's certificate and host name always verified.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "updater/http_transport.h"

namespace zintrel::updater {

struct CurlTransportOptions {
  std::string user_agent;
  // Certificate authorities trusted instead of the system's, as a PEM file; only tests that
  // run their own feed set it.
  std::optional<std::filesystem::path> ca_file;
};

std::unique_ptr<HttpTransport> make_curl_transport(CurlTransportOptions options);

}  // namespace zintrel::updater
