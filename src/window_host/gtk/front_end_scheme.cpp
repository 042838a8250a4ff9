#include "window_host/gtk/front_end_scheme.h"

#include <libsoup/soup.h>

#include <memory>
#include <utility>

#include "window_host/gtk/main_thread.h"
#include "window_host/gtk/page_message.h"

namespace zintrel::window_host::gtk {
namespace {

struct Server {
  const host::AssetProvider* assets;
  const host::FrontEndSite* site;
  RequestWorker worker;
};

void finish(WebKitURISchemeRequest* request, host::FrontEndResponse& answer) {
  // The stream keeps the bytes alive until WebKit has read them; they are moved there, not copied.
  auto* body = new std::vector<std::uint8_t>(std::move(answer.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(),
      [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);

  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(body->size()));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) {
    if (name == "Content-Type") {
      webkit_uri_scheme_response_set_content_type(response, value.c_str());
    }
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* server = static_cast<const Server*>(data);
  std::string uri = webkit_uri_scheme_request_get_uri(request);
  g_object_ref(request);
  auto work = [server, request, uri = std::move(uri)] {
    auto answer = std::make_shared<host::FrontEndResponse>(
        host::serve_front_end_request(*server->assets, *server->site, uri));
    // WebKit's request objects belong to the event-loop thread.
    post_to_main([request, answer] {
      finish(request, *answer);
      g_object_unref(request);
    });
  };
  if (server->worker) {
    server->worker(std::move(work));
  } else {
    work();
  }
}

}  // namespace

void register_front_end_scheme(WebKitWebContext* context, const host::AssetProvider& assets,
                               const host::FrontEndSite& site, RequestWorker worker) {
  const std::string scheme(kAppScheme);
  auto* server = new Server{&assets, &site, std::move(worker)};
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, server,
                                         [](gpointer data) { delete static_cast<Server*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace zintrel::window_host::gtk
