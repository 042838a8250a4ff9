// The texts that travel between a window host and its pages, shared by the hosts: where the
// application's own pages come from, what a call message holds, and what the page's transport
// reads back. Every one is JSON text written and read by our own JSON code, never converted by
// the web view, so integers beyond a JavaScript number's exact range (2^53) arrive as written.
//
// On WebKit (the GTK host) a call is posted to the script message handler, which answers that
// one message; the call needs no id:
//   page -> host   {"command": <text>, "args": <object>}        (parse_page_message)
//   host -> page   {"ok": <bool>, "value": <JSON>}              (reply_envelope)
//
// On WebView2 everything travels one way as a web message of text (the page's
// chrome.webview.postMessage with a string, the host's PostWebMessageAsString), so the answer
// names its call:
//   page -> host   {"id": <integer>, "command": <text>, "args": <object>}   (parse_posted_call)
//   host -> page   {"id": <integer>, "ok": <bool>, "value": <JSON>}       (reply_message_json)
//   host -> page   {"event": <text>, "payload": <JSON>}          (event_message_json, bridge.h)
// The id is the page's own number for the call, an unsigned integer; the page tells answers from
// events by the member "event". A call's progress-channel message is an event like any other:
// {"event": "zintrel://channel", "payload": {"id": <channel>, "index": <n>, "message": <JSON>}},
// and {"id", "index", "end": true} closes the channel (see updater_calls.h). The host posts a
// window's events and answers through one queue, in the order they were made, so a call's
// progress messages reach its page before the call's answer.
//
// The window a message came from and the origin of its page are the host's to know, never the
// page's word.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/json_read.h"
#include "common/result.h"
#include "config/command_access.h"
#include "host/reply_handle.h"

namespace zintrel::window_host {

// Local only for a page URI under exactly `app_origin`, the origin the host serves the embedded
// front end under ("zintrel://localhost" on WebKit, "http://zintrel.localhost" on WebView2):
// the origin must end where the URI's path begins.
config::CallerOrigin caller_origin_of(std::string_view page_uri, std::string_view app_origin);

// The full URI of a configured window's page:
// ("index.html", "zintrel://localhost") -> "zintrel://localhost/index.html".
std::string app_page_uri(std::string_view configured_url, std::string_view app_origin);

// The script that tells a page its window's label before any of its own scripts run:
// window.__zintrelWindowLabel = "<label>";
std::string window_label_script(std::string_view label);

struct PageMessage {
  std::string command;
  JsonValue args;  // an object; an empty one when the page sent none
};

// Reads {"command": <text>, "args": <object>} as the WebKit transport posts it.
[[nodiscard]] Result<PageMessage> parse_page_message(std::string_view json);

// {"ok": <success>, "value": <the reply's JSON>}, which the WebKit transport resolves or rejects
// with.
std::string reply_envelope(const host::Reply& reply);

// A call as the WebView2 transport posts it.
struct PostedCall {
  std::uint64_t id;             // answered under this id
  Result<PageMessage> message;  // the call, or why it cannot be made, which is its answer
};

// Reads {"id": <integer>, "command": <text>, "args": <object>}. A message with a readable id but
// a fault elsewhere reads as that id with the fault, so the page's call still gets its answer;
// only a message with no id to answer under (not JSON, not an object, no unsigned integer `id`)
// fails, and nothing can answer it.
[[nodiscard]] Result<PostedCall> parse_posted_call(std::string_view json);

// {"id": <call_id>, "ok": <success>, "value": <the reply's JSON>}.
std::string reply_message_json(std::uint64_t call_id, const host::Reply& reply);

}  // namespace zintrel::window_host
