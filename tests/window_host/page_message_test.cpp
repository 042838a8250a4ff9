#include "window_host/gtk/page_message.h"

#include <gtest/gtest.h>

namespace zintrel::window_host::gtk {
namespace {

TEST(PageMessage, OnlyTheApplicationsOwnOriginIsLocal) {
  using config::CallerOrigin;
  const struct {
    std::string_view uri;
    CallerOrigin origin;
  } cases[] = {
      {"zintrel://localhost/index.html", CallerOrigin::local},
      {"zintrel://localhost/overlay.html?x=1", CallerOrigin::local},
      {"zintrel://localhost", CallerOrigin::local},
      {"zintrel://localhost.example.com/index.html", CallerOrigin::remote},
      {"zintrel://localhost:8080/index.html", CallerOrigin::remote},
      {"zintrel://other/index.html", CallerOrigin::remote},
      {"http://localhost/index.html", CallerOrigin::remote},
      {"ZINTREL://localhost/index.html", CallerOrigin::remote},
      {"about:blank", CallerOrigin::remote},
      {"", CallerOrigin::remote},
  };
  for (const auto& c : cases) EXPECT_EQ(caller_origin_of(c.uri), c.origin) << c.uri;
}

TEST(PageMessage, PageUriOfTheConfiguredPage) {
  EXPECT_EQ(app_page_uri("index.html"), "zintrel://localhost/index.html");
  EXPECT_EQ(app_page_uri("/overlay.html"), "zintrel://localhost/overlay.html");
}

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

TEST(PageMessage, RefusesMalformedMessages) {
  for (std::string_view bad :
       {"", "[]", "{}", R"({"command": 5})", R"({"command": "a", "args": [1]})",
        R"({"command": "a", "command": "b"})", "{\"command\": \"a\""}) {
    auto message = parse_page_message(bad);
    ASSERT_FALSE(message.ok()) << bad;
    EXPECT_TRUE(message.error().starts_with("invalid IPC message: ")) << message.error();
  }
}

TEST(PageMessage, ReplyEnvelopeCarriesTheJsonUnchanged) {
  EXPECT_EQ(reply_envelope({true, R"([{"id":"a"}])"}), R"({"ok":true,"value":[{"id":"a"}]})");
  EXPECT_EQ(reply_envelope({false, R"("Command x not allowed by ACL")"}),
            R"({"ok":false,"value":"Command x not allowed by ACL"})");
}

}  // namespace
}  // namespace zintrel::window_host::gtk
