#include "window_host/win32/page_channel.h"

#include <cstdint>
#include <utility>

#include "window_host/bridge/page_message.h"

namespace zintrel::window_host::win32 {

PageChannel::PageChannel(host::AppHandle& app, HostOperations& host, PostToLoop post,
                         SendToPage send)
    : app_(app), host_(host), post_(std::move(post)), send_(std::move(send)) {}

void PageChannel::take(std::string label, std::string_view source_uri, std::string_view text) {
  auto posted = parse_posted_call(text);
  if (!posted.ok()) return;
  const std::uint64_t id = posted->id;
  // Even an answer made here, on the loop, waits its turn behind the events queued before it.
  host::ReplyHandle::Deliver deliver = [post = post_, send = send_, label, id](host::Reply reply) {
    post([send, label, id, reply = std::move(reply)] {
      send(label, reply_message_json(id, reply));
    });
  };
  if (!posted->message.ok()) {
    host::ReplyHandle(std::move(deliver)).fail(posted->message.error());
    return;
  }
  PageCall call;
  call.window = std::move(label);
  call.origin = caller_origin_of(source_uri, kAppOrigin);
  call.command = std::move(posted->message->command);
  call.args = std::move(posted->message->args);
  handle_page_call(app_, host_, std::move(call), std::move(deliver));
}

}  // namespace zintrel::window_host::win32
