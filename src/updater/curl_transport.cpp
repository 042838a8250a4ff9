#include "updater/curl_transport.h"

#include <curl/curl.h>

#include <mutex>
#include <string>

namespace zintrel::updater {
namespace {

// libcurl's process-wide set-up is not thread-safe; the first transport does it once.
void initialise_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// One transfer's state, reached from libcurl's write callback.
struct Transfer {
  CURL* easy = nullptr;
  const std::function<bool(const HttpHead&)>* on_head = nullptr;
  const std::function<bool(std::string_view)>* on_piece = nullptr;
  bool head_seen = false;
  bool stopped = false;  // on_head or on_piece declined the (rest of the) body

  // The head is complete once the first piece arrives (or, without a body, once the transfer
  // ends); only then does libcurl know the final answer after any redirect.
  bool deliver_head() {
    if (head_seen) return !stopped;
    head_seen = true;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    HttpHead head{static_cast<int>(status), std::nullopt};
    if (length >= 0) head.content_length = static_cast<std::uint64_t>(length);
    stopped = !(*on_head)(head);
    return !stopped;
  }
};

std::size_t write_piece(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (!transfer->deliver_head()) return 0;  // ends the transfer
  if (bytes > 0 && !(*transfer->on_piece)(std::string_view(data, bytes))) {
    transfer->stopped = true;
    return 0;
  }
  return bytes;
}

class CurlTransport final : public HttpTransport {
 public:
  explicit CurlTransport(CurlTransportOptions options) : options_(std::move(options)) {
    initialise_curl_once();
  }

  Status get(std::string_view url, std::string_view accept,
             const std::function<bool(const HttpHead&)>& on_head,
             const std::function<bool(std::string_view)>& on_piece) override {
    const std::string address(url);
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return Fail("the request to " + address + " could not be prepared");
    const std::string accept_header = "Accept: " + std::string(accept);
    std::unique_ptr<curl_slist, ListDeleter> headers(
        curl_slist_append(nullptr, accept_header.c_str()));

    char error[CURL_ERROR_SIZE] = {};
    Transfer transfer{easy.get(), &on_head, &on_piece};
    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Release files are commonly served through a redirect to a download host.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options_.ca_file) {
      curl_easy_setopt(handle, CURLOPT_CAINFO, options_.ca_file->string().c_str());
    }
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, options_.user_agent.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 30L);
    // A transfer that stalls for a minute is broken off.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, write_piece);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);

    const CURLcode code = curl_easy_perform(handle);
    if (code == CURLE_WRITE_ERROR && transfer.stopped) return Ok();
    if (code != CURLE_OK) {
      const std::string detail = error[0] != '\0' ? error : curl_easy_strerror(code);
      return Fail("the request to " + address + " failed: " + detail);
    }
    transfer.deliver_head();
    return Ok();
  }

 private:
  CurlTransportOptions options_;
};

}  // namespace

std::unique_ptr<HttpTransport> make_curl_transport(CurlTransportOptions options) {
  return std::make_unique<CurlTransport>(std::move(options));
}

}  // namespace zintrel::updater
