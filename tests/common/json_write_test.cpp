#include "common/json_write.h"

#include <gtest/gtest.h>

#include "common/json.h"
#include "common/json_read.h"

namespace zintrel {
namespace {

Json sample() {
  Json value = Json::object();
  value["zeta"] = 1;
  value["alpha"] = Json::array({true, nullptr, -2, 1.5});
  value["empty_list"] = Json::array();
  value["empty_map"] = Json::object();
  value["name"] =
      "Stra\xC3\x9F"
      "e \xE2\x82\xAC";
  return value;
}

TEST(JsonWriteTest, LayoutsKeepInsertionOrder) {
  const Result<std::string> compact = write_json(sample(), JsonLayout::compact);
  ASSERT_TRUE(compact.ok()) << compact.error();
  EXPECT_EQ(*compact,
            "{\"zeta\":1,\"alpha\":[true,null,-2,1.5],\"empty_list\":[],\"empty_map\":{},"
            "\"name\":\"Stra\xC3\x9F"
            "e \xE2\x82\xAC\"}");

  const Result<std::string> indented = write_json(sample(), JsonLayout::indented);
  ASSERT_TRUE(indented.ok()) << indented.error();
  EXPECT_EQ(*indented,
            "{\n"
            "  \"zeta\": 1,\n"
            "  \"alpha\": [\n"
            "    true,\n"
            "    null,\n"
            "    -2,\n"
            "    1.5\n"
            "  ],\n"
            "  \"empty_list\": [],\n"
            "  \"empty_map\": {},\n"
            "  \"name\": \"Stra\xC3\x9F"
            "e \xE2\x82\xAC\"\n"
            "}");
}

TEST(JsonWriteTest, EscapesOnlyWhatJsonRequires) {
  const Result<std::string> text =
      write_json(Json("quote\" backslash\\ tab\t nul" + std::string(1, '\0') + " \xC3\xA9"),
                 JsonLayout::compact);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, "\"quote\\\" backslash\\\\ tab\\t nul\\u0000 \xC3\xA9\"");
}

TEST(JsonWriteTest, InvalidUtf8IsAnErrorNotAnException) {
  Json value = Json::object();
  value["ok"] = "fine";
  value["bad"] = Json::array({"a\xC3("});
  for (const JsonLayout layout : {JsonLayout::compact, JsonLayout::indented}) {
    const Result<std::string> text = write_json(value, layout);
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error(), "cannot write JSON: invalid UTF-8 byte at index 2: 0x28");
  }
  // Bad bytes in a key count too.
  Json keyed = Json::object();
  keyed["\xFF"] = 1;
  EXPECT_FALSE(write_json(keyed, JsonLayout::compact).ok());
}

TEST(JsonWriteTest, ReadsBackWhatItWrote) {
  const Result<std::string> text = write_json(sample(), JsonLayout::indented);
  ASSERT_TRUE(text.ok());
  const JsonResult<JsonValue> parsed = parse_json(*text);
  ASSERT_TRUE(parsed.ok()) << parsed.error().text();
  EXPECT_EQ(parsed->to_json(), sample());
  EXPECT_EQ(*write_json(parsed->to_json(), JsonLayout::indented), *text);
}

}  // namespace
}  // namespace zintrel
