// The texts between a window host and its pages, on WebKit and on WebView2.
#include "window_host/bridge/page_message.h"

#include <gtest/gtest.h>

#include "window_host/bridge/bridge.h"
#include "window_host/bridge/updater_calls.h"

namespace zintrel::window_host {
namespace {

// The application origins of the two transports: a custom scheme for WebKit and a plain http host
// for WebView2.
constexpr std::string_view kWebKitOrigin = "zintrel://localhost";
constexpr std::string_view kWebView2Origin = "http://zintrel.localhost";

// A page is local only when its URI is the application origin itself, or that origin followed by a
// path or query. A longer host, a port, user info before an @, a subdomain, https, the scheme in
// another case or the other transport's origin all make it remote, and so do an empty URI and
// about:blank.
TEST(PageMessage, OnlyTheApplicationsOwnOriginIsLocal) {
  using config::CallerOrigin;
  const struct {
    std::string_view uri;
    std::string_view app_origin;
    CallerOrigin origin;
  } cases[] = {
      {"zintrel://localhost/index.html", kWebKitOrigin, CallerOrigin::local},
      {"zintrel://localhost/overlay.html?x=1", kWebKitOrigin, CallerOrigin::local},
      {"zintrel://localhost", kWebKitOrigin, CallerOrigin::local},
      {"zintrel://localhost.example.com/index.html", kWebKitOrigin, CallerOrigin::remote},
      {"zintrel://localhost:8080/index.html", kWebKitOrigin, CallerOrigin::remote},
      {"zintrel://other/index.html", kWebKitOrigin, CallerOrigin::remote},
      {"http://localhost/index.html", kWebKitOrigin, CallerOrigin::remote},
      {"ZINTREL://localhost/index.html", kWebKitOrigin, CallerOrigin::remote},
      {"about:blank", kWebKitOrigin, CallerOrigin::remote},
      {"", kWebKitOrigin, CallerOrigin::remote},
      {"http://zintrel.localhost/index.html", kWebView2Origin, CallerOrigin::local},
      {"http://zintrel.localhost/overlay.html", kWebView2Origin, CallerOrigin::local},
      {"http://zintrel.localhost", kWebView2Origin, CallerOrigin::local},
      {"http://zintrel.localhost.example.com/", kWebView2Origin, CallerOrigin::remote},
      {"http://zintrel.localhost:8080/index.html", kWebView2Origin, CallerOrigin::remote},
      {"http://zintrel.localhost@evil.example/", kWebView2Origin, CallerOrigin::remote},
      {"https://zintrel.localhost/index.html", kWebView2Origin, CallerOrigin::remote},
      {"http://evil.zintrel.localhost/index.html", kWebView2Origin, CallerOrigin::remote},
      {"zintrel://localhost/index.html", kWebView2Origin, CallerOrigin::remote},
      {"http://zintrel.localhost/index.html", kWebKitOrigin, CallerOrigin::remote},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(caller_origin_of(c.uri, c.app_origin), c.origin) << c.uri << " " << c.app_origin;
  }
}

// The page name is joined to the origin with one slash, whether or not the name already starts
// with one.
TEST(PageMessage, PageUriOfTheConfiguredPage) {
  EXPECT_EQ(app_page_uri("index.html", kWebKitOrigin), "zintrel://localhost/index.html");
  EXPECT_EQ(app_page_uri("/overlay.html", kWebKitOrigin), "zintrel://localhost/overlay.html");
  EXPECT_EQ(app_page_uri("index.html", kWebView2Origin), "http://zintrel.localhost/index.html");
}

// The label becomes a JavaScript string literal. Its quote and backslash are escaped with a
// backslash, and the rest, </script> included, is written as given.
TEST(PageMessage, LabelScriptQuotesTheLabel) {
  EXPECT_EQ(window_label_script("hud"), R"(window.__zintrelWindowLabel = "hud";)");
  EXPECT_EQ(window_label_script("a\"b\\</script>"),
            R"(window.__zintrelWindowLabel = "a\"b\\</script>";)");
}

// The args object keeps its members in order and its values typed. A missing or null args becomes
// an empty object, so callers never see a null there.
TEST(PageMessage, ReadsTheTransportsMessage) {
  auto message = parse_page_message(R"({"command": "apply_tweak", "args": {"id": "x"}})");
  ASSERT_TRUE(message.ok()) << message.error();
  EXPECT_EQ(message->command, "apply_tweak");
  ASSERT_EQ(message->args.members().size(), 1u);
  EXPECT_EQ(message->args.members()[0].value.as_string(), "x");

  for (std::string_view absent :
       {R"({"command": "list_tweaks"})", R"({"command": "list_tweaks", "args": null})"}) {
    auto without = parse_page_message(absent);
    ASSERT_TRUE(without.ok()) << absent;
    EXPECT_EQ(without->args.kind(), JsonKind::object);
    EXPECT_TRUE(without->args.members().empty());
  }
}

// Rejected texts: empty, not an object, no command, a command that is not a string, args that is
// not an object, a duplicated key, and truncated JSON. Each error carries the same prefix.
TEST(PageMessage, RefusesMalformedMessages) {
  for (std::string_view bad :
       {"", "[]", "{}", R"({"command": 5})", R"({"command": "a", "args": [1]})",
        R"({"command": "a", "command": "b"})", "{\"command\": \"a\""}) {
    auto message = parse_page_message(bad);
    ASSERT_FALSE(message.ok()) << bad;
    EXPECT_TRUE(message.error().starts_with("invalid IPC message: ")) << message.error();
  }
}

// The reply's JSON goes under value exactly as written, beside ok, without being parsed again.
TEST(PageMessage, ReplyEnvelopeCarriesTheJsonUnchanged) {
  EXPECT_EQ(reply_envelope({true, R"([{"id":"a"}])"}), R"({"ok":true,"value":[{"id":"a"}]})");
  EXPECT_EQ(reply_envelope({false, R"("Command x not allowed by ACL")"}),
            R"({"ok":false,"value":"Command x not allowed by ACL"})");
}

// ---- WebView2: every message one way, answers by id. ----

TEST(PostedCall, ReadsTheIdAndTheCallWithItsIntegersExact) {
  // The id is the largest 64-bit unsigned value, and the mask lies above the signed 64-bit range.
  // Both must come back exact, with the mask kept as an unsigned integer rather than a floating
  // value.
  auto posted = parse_posted_call(R"({"id": 18446744073709551615, "command": "x3d_align",)"
                                  R"( "args": {"pid": 7, "mask": 18446744069414584320}})");
  ASSERT_TRUE(posted.ok()) << posted.error();
  EXPECT_EQ(posted->id, 18446744073709551615u);
  ASSERT_TRUE(posted->message.ok()) << posted->message.error();
  EXPECT_EQ(posted->message->command, "x3d_align");
  const auto& args = posted->message->args.members();
  ASSERT_EQ(args.size(), 2u);
  // Members keep the order of the text, so mask is the second member.
  EXPECT_EQ(args[1].key, "mask");
  EXPECT_EQ(args[1].value.kind(), JsonKind::unsigned_integer);
  EXPECT_EQ(args[1].value.as_unsigned(), 18446744069414584320u);

  // The id may come after the command, and a missing args again gives an empty object.
  auto without_args = parse_posted_call(R"({"command": "list_tweaks", "id": 3})");
  ASSERT_TRUE(without_args.ok()) << without_args.error();
  EXPECT_EQ(without_args->id, 3u);
  ASSERT_TRUE(without_args->message.ok());
  EXPECT_EQ(without_args->message->args.kind(), JsonKind::object);
}

// Once the id reads, any other fault goes into message instead of failing the whole parse, so the
// page still gets an answer under id 4. A missing command is one of these faults.
TEST(PostedCall, AFaultBesideAReadableIdIsAnsweredUnderThatId) {
  for (std::string_view bad :
       {R"({"id": 4})", R"({"id": 4, "command": 5})", R"({"id": 4, "command": "a", "args": [1]})",
        R"({"id": 4, "command": "a", "command": "b"})"}) {
    auto posted = parse_posted_call(bad);
    ASSERT_TRUE(posted.ok()) << bad << ": " << posted.error();
    EXPECT_EQ(posted->id, 4u) << bad;
    ASSERT_FALSE(posted->message.ok()) << bad;
    EXPECT_TRUE(posted->message.error().starts_with("invalid IPC message: "))
        << posted->message.error();
  }
}

// Without an id that reads as a single non-negative integer within 64 bits, the call cannot be
// answered and the whole parse fails. The cases are non-object text, no id, a negative,
// fractional, string or null id, a repeated id, 2^64 itself, and truncated JSON.
TEST(PostedCall, AMessageWithoutAnIdToAnswerUnderFails) {
  for (std::string_view bad :
       {"", "[]", "\"text\"", R"({"command": "list_tweaks"})", R"({"id": -1, "command": "a"})",
        R"({"id": 1.5, "command": "a"})", R"({"id": "1", "command": "a"})",
        R"({"id": null, "command": "a"})", R"({"id": 1, "id": 2, "command": "a"})",
        R"({"id": 18446744073709551616, "command": "a"})", "{\"id\": 1, \"command\": \"a\""}) {
    auto posted = parse_posted_call(bad);
    ASSERT_FALSE(posted.ok()) << bad;
    EXPECT_TRUE(posted.error().starts_with("invalid IPC message: ")) << posted.error();
  }
}

// The id comes first, then ok and value. The value is the reply's JSON as given, so its large
// integers stay exact.
TEST(PostedCall, AnswerCarriesItsIdAndTheJsonUnchanged) {
  EXPECT_EQ(reply_message_json(7, {true, R"({"mask":18446744069414584320})"}),
            R"({"id":7,"ok":true,"value":{"mask":18446744069414584320}})");
  EXPECT_EQ(reply_message_json(18446744073709551615u, {false, R"("Command x not allowed by ACL")"}),
            R"({"id":18446744073709551615,"ok":false,"value":"Command x not allowed by ACL"})");
}

TEST(PostedCall, EventsAndChannelMessagesReadApartFromAnswers) {
  // What the page receives for a progress message: an event, whose payload's own "id" is the
  // channel's and never mistaken for a call's.
  const std::string channel = event_message_json(
      kChannelEvent,
      R"({"id":2,"index":0,"message":{"event":"Started","data":{"contentLength":9007199254740993}}})");
  // contentLength is above 2^53, where a double would lose the last digit, yet the text keeps it
  // exact.
  EXPECT_EQ(channel, R"({"event":"zintrel://channel","payload":{"id":2,"index":0,"message":)"
                     R"({"event":"Started","data":{"contentLength":9007199254740993}}}})");
  // Read back, the message has only event and payload at the top level. The channel's id is
  // nested, so parse_posted_call refuses the message for lacking an id of its own.
  auto read_back = parse_json(channel);
  ASSERT_TRUE(read_back.ok());
  ASSERT_EQ(read_back->members().size(), 2u);
  EXPECT_EQ(read_back->members()[0].key, "event");
  EXPECT_FALSE(parse_posted_call(channel).ok());
}

}  // namespace
}  // namespace zintrel::window_host
