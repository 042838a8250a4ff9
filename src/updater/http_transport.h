// The updater's transport seam: one HTTP GET at a time, its answer's head and then its body in
// pieces as they arrive. The program's transport is libcurl over HTTPS (curl_transport.h);
// tests put in their own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "common/result.h"

namespace zintrel::updater {

struct HttpHead {
  int status = 0;
  std::optional<std::uint64_t> content_length;  // as the server announced it
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;

  // Sends GET `url` asking for `accept`. `on_head` is called once with the final answer's head,
  // before any piece; when it answers false the body is not read. `on_piece` gets every piece of
  // the body in order; when it answers false the rest of the body is not read. Fails with a
  // network failure's text (no answer, a broken-off body, a refused certificate); an answer of
  // any status, or a body left unread, is no failure.
  [[nodiscard]] virtual Status get(std::string_view url, std::string_view accept,
                                   const std::function<bool(const HttpHead&)>& on_head,
                                   const std::function<bool(std::string_view)>& on_piece) = 0;
};

}  // namespace zintrel::updater
