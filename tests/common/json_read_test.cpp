#include "common/json_read.h"
#include "common/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace zintrel {
namespace {

JsonValue parse_ok(std::string_view text) {
  JsonResult<JsonValue> parsed = parse_json(text);
  EXPECT_TRUE(parsed.ok()) << "'" << text << "': " << parsed.error().text();
  return parsed.ok() ? std::move(parsed).value() : JsonValue();
}

std::string parse_fault(std::string_view text) {
  JsonResult<JsonValue> parsed = parse_json(text);
  if (parsed.ok()) return "parsed";
  return parsed.error().text();
}

std::string fault_text(const JsonResult<JsonObjectReader>& reader) {
  return reader.ok() ? "opened" : reader.error().text();
}

template <class T>
std::string fault_text(const JsonResult<T>& result) {
  return result.ok() ? "read" : result.error().text();
}

// --- Values ----------------------------------------------------------------------------------

TEST(JsonParseTest, NumbersKeepTheirKind) {
  struct Case {
    const char* text;
    JsonKind kind;
  };
  const Case cases[] = {
      {"0", JsonKind::unsigned_integer},
      {"18446744073709551615", JsonKind::unsigned_integer},
      {"18446744073709551616", JsonKind::floating},  // past u64
      {"-1", JsonKind::integer},
      {"-9223372036854775808", JsonKind::integer},
      {"-9223372036854775809", JsonKind::floating},  // past i64
      {"1.0", JsonKind::floating},
      {"1e2", JsonKind::floating},
      {"-0", JsonKind::floating},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_ok(c.text).kind(), c.kind) << c.text;
  }
  EXPECT_EQ(parse_ok("18446744073709551615").as_unsigned(), UINT64_MAX);
  EXPECT_EQ(parse_ok("-9223372036854775808").as_int(), INT64_MIN);
  EXPECT_DOUBLE_EQ(parse_ok("-2.5e-3").as_double(), -0.0025);
  EXPECT_TRUE(std::signbit(parse_ok("-0").as_double()));
}

TEST(JsonParseTest, StringsAreDecoded) {
  EXPECT_EQ(parse_ok(R"("a\"b\\c\/d\n\t\u00e9")").as_string(), "a\"b\\c/d\n\t\xC3\xA9");
  EXPECT_EQ(parse_ok(R"("\ud83d\ude00")").as_string(), "\xF0\x9F\x98\x80");
  EXPECT_EQ(parse_ok("\"Gr\xC3\xBC\xC3\x9F\"").as_string(), "Gr\xC3\xBC\xC3\x9F");
  EXPECT_EQ(parse_ok(R"("a\u0000b")").as_string(), std::string("a\0b", 3));
}

TEST(JsonParseTest, ObjectsKeepEveryMemberInFileOrder) {
  const JsonValue value = parse_ok(R"({"b": 1, "a": [true, null], "b": "two"})");
  ASSERT_EQ(value.kind(), JsonKind::object);
  ASSERT_EQ(value.members().size(), 3u);
  EXPECT_EQ(value.members()[0].key, "b");
  EXPECT_EQ(value.members()[1].key, "a");
  EXPECT_EQ(value.members()[2].key, "b");
  EXPECT_EQ(value.members()[2].value.as_string(), "two");
  const std::vector<JsonValue>& items = value.members()[1].value.items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0].as_bool());
  EXPECT_TRUE(items[1].is_null());

  // The last duplicate wins; the key keeps its first place.
  EXPECT_EQ(value.to_json().dump(), R"({"b":"two","a":[true,null]})");
}

TEST(JsonParseTest, ToJsonKeepsNumberKinds) {
  const Json json = parse_ok(R"([-1, 1, 1.0, 18446744073709551615])").to_json();
  EXPECT_TRUE(json[0].is_number_integer() && !json[0].is_number_unsigned());
  EXPECT_TRUE(json[1].is_number_unsigned());
  EXPECT_TRUE(json[2].is_number_float());
  EXPECT_EQ(json[3].get<std::uint64_t>(), UINT64_MAX);
}

TEST(JsonParseTest, WhiteSpaceIsBlankTabCrLfOnly) {
  EXPECT_EQ(parse_ok(" \t\r\n{ \"a\" :\r\n[ 1 , 2 ] }\r\n\t ").members().size(), 1u);
  EXPECT_EQ(parse_fault("1\f"), "trailing characters at line 1 column 2");
  EXPECT_EQ(parse_fault("\v1"), "expected value at line 1 column 1");
  EXPECT_EQ(parse_fault("\xEF\xBB\xBF{}"), "expected value at line 1 column 1");
  EXPECT_EQ(parse_fault("[1] // note"), "trailing characters at line 1 column 5");
}

TEST(JsonParseTest, NestingIsLimited) {
  const std::string deepest = std::string(128, '[') + std::string(128, ']');
  EXPECT_EQ(parse_ok(deepest).kind(), JsonKind::array);
  const std::string deeper = "[" + deepest + "]";
  EXPECT_EQ(parse_fault(deeper), "nesting too deep at line 1 column 129");
}

// --- Positions -------------------------------------------------------------------------------

TEST(JsonPositionTest, ValuesStandAtTheirLastCharacter) {
  const JsonValue value = parse_ok(
      "{\n"
      "  \"name\": \"x\",\n"
      "  \"list\": [true, -12, 3.5]\n"
      "}\n");
  EXPECT_EQ(value.position().line, 4u);
  EXPECT_EQ(value.position().column, 1u);
  const JsonMember& name = value.members()[0];
  EXPECT_EQ(name.key_position.line, 2u);
  EXPECT_EQ(name.key_position.column, 8u);
  EXPECT_EQ(name.value.position().column, 13u);
  const JsonMember& list = value.members()[1];
  EXPECT_EQ(list.value.position().line, 3u);
  EXPECT_EQ(list.value.position().column, 26u);
  const std::vector<JsonValue>& items = list.value.items();
  EXPECT_EQ(items[0].position().column, 15u);
  EXPECT_EQ(items[1].position().column, 20u);
  EXPECT_EQ(items[2].position().column, 25u);
}

// nlohmann's lexer reads one byte past a number before it reports the number; the reader
// steps back over that byte, wherever it is, so a number ends on its last digit.
TEST(JsonPositionTest, NumbersEndOnTheirLastDigitWhateverFollows) {
  struct Case {
    const char* text;
    std::size_t line;
    std::size_t column;
  };
  const Case cases[] = {
      {"[12,3]", 1, 3}, {"[12]", 1, 3}, {"[12 ]", 1, 3}, {"[12\n]", 1, 3}, {"[\n-12.5e1\n]", 2, 7},
  };
  for (const Case& c : cases) {
    const JsonValue value = parse_ok(c.text);
    ASSERT_FALSE(value.items().empty()) << c.text;
    EXPECT_EQ(value.items()[0].position().line, c.line) << c.text;
    EXPECT_EQ(value.items()[0].position().column, c.column) << c.text;
  }
  // At the end of the text there is no byte past the number.
  EXPECT_EQ(parse_ok("12").position().column, 2u);
  EXPECT_EQ(parse_ok("12\n").position().column, 2u);
}

// --- Parse faults ----------------------------------------------------------------------------

TEST(JsonParseFaultTest, DescriptionsAndPositions) {
  struct Case {
    const char* text;
    const char* fault;
  };
  const Case cases[] = {
      // Where a value is due.
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n", "EOF while parsing a value at line 2 column 0"},
      {"]", "expected value at line 1 column 1"},
      {"[1,,2]", "expected value at line 1 column 4"},
      {"{\"a\":}", "expected value at line 1 column 6"},
      {"'a'", "expected value at line 1 column 1"},
      {"True", "expected value at line 1 column 1"},
      {"[tx]", "invalid literal at line 1 column 3"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      // Objects.
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 10"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      // Arrays.
      {"[1", "EOF while parsing an array at line 1 column 2"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[1}", "expected `,` or `]` at line 1 column 3"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":]", "expected value at line 1 column 6"},
      // After the value.
      {"{} x", "trailing characters at line 1 column 4"},
      {"1 2 ", "trailing characters at line 1 column 3"},
      {"01", "trailing characters at line 1 column 2"},
      {"{\"a\":1}\n\n x", "trailing characters at line 3 column 2"},
      // Strings.
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"a\xC3(\"", "invalid string: ill-formed UTF-8 byte at line 1 column 4"},
      {"\"\xED\xA0\x80\"", "invalid string: ill-formed UTF-8 byte at line 1 column 3"},
      {"\"a\tb\"",
       "invalid string: control character U+0009 (HT) must be escaped at line 1 column 3"},
      {"\"a\nb\"",
       "invalid string: control character U+000A (LF) must be escaped at line 2 column 0"},
      {"\"\\q\"", "invalid string: forbidden character after backslash at line 1 column 3"},
      {"\"\\u12\"", "invalid string: '\\u' must be followed by 4 hex digits at line 1 column 6"},
      {"\"\\ud800\"",
       "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF at line 1 "
       "column 8"},
      // Numbers.
      {"-x", "invalid number: expected digit after '-' at line 1 column 2"},
      {"1.x", "invalid number: expected digit after '.' at line 1 column 3"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"[1e999]", "number out of range at line 1 column 6"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_fault(c.text), c.fault) << "'" << c.text << "'";
  }
}

// --- Describing values and typed access ------------------------------------------------------

TEST(JsonDescribeTest, NamesEachKind) {
  struct Case {
    const char* text;
    const char* description;
  };
  const Case cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"-1", "integer `-1`"},
      {"42", "integer `42`"},
      {"1.5", "floating point `1.5`"},
      {"1.0", "floating point `1.0`"},
      {"-0", "floating point `-0.0`"},
      {"100000", "integer `100000`"},
      {"1e15", "floating point `1000000000000000.0`"},
      {"1e16", "floating point `1e16`"},
      {"0.00001", "floating point `0.00001`"},
      {"1.25e-7", "floating point `1.25e-7`"},
      {R"("say \"hi\"\n")", R"(string "say \"hi\"\n")"},
      {"[]", "a sequence"},
      {"{}", "a map"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_ok(c.text).describe(), c.description) << c.text;
  }
}

TEST(JsonTypedTest, U32AndU64) {
  struct Case {
    const char* text;
    const char* u32;  // the value read, or the fault
    const char* u64;
  };
  const Case cases[] = {
      {"0", "0", "0"},
      {"4294967295", "4294967295", "4294967295"},
      {"4294967296", "invalid value: integer `4294967296`, expected u32 at line 1 column 10",
       "4294967296"},
      {"18446744073709551615",
       "invalid value: integer `18446744073709551615`, expected u32 at line 1 column 20",
       "18446744073709551615"},
      {"-1", "invalid value: integer `-1`, expected u32 at line 1 column 2",
       "invalid value: integer `-1`, expected u64 at line 1 column 2"},
      {"1.0", "invalid type: floating point `1.0`, expected u32 at line 1 column 3",
       "invalid type: floating point `1.0`, expected u64 at line 1 column 3"},
      {"-0", "invalid type: floating point `-0.0`, expected u32 at line 1 column 2",
       "invalid type: floating point `-0.0`, expected u64 at line 1 column 2"},
      {"\"7\"", "invalid type: string \"7\", expected u32 at line 1 column 3",
       "invalid type: string \"7\", expected u64 at line 1 column 3"},
      {"null", "invalid type: null, expected u32 at line 1 column 4",
       "invalid type: null, expected u64 at line 1 column 4"},
  };
  for (const Case& c : cases) {
    const JsonValue value = parse_ok(c.text);
    const JsonResult<std::uint32_t> u32 = json_u32(value);
    const JsonResult<std::uint64_t> u64 = json_u64(value);
    EXPECT_EQ(u32.ok() ? std::to_string(*u32) : u32.error().text(), c.u32) << c.text;
    EXPECT_EQ(u64.ok() ? std::to_string(*u64) : u64.error().text(), c.u64) << c.text;
  }
}

TEST(JsonTypedTest, StringAndBoolNameWhatWasWanted) {
  EXPECT_EQ(*json_string(parse_ok(R"("x")")), "x");
  EXPECT_TRUE(*json_bool(parse_ok("true")));
  EXPECT_EQ(fault_text(json_string(parse_ok("[1]"))),
            "invalid type: a sequence, expected a string at line 1 column 3");
  EXPECT_EQ(fault_text(json_bool(parse_ok("\"true\""))),
            "invalid type: string \"true\", expected a boolean at line 1 column 6");
  EXPECT_EQ(fault_text(json_u32(parse_ok("-5"), "a port number")),
            "invalid value: integer `-5`, expected a port number at line 1 column 2");
}

// --- Records ---------------------------------------------------------------------------------

TEST(JsonObjectReaderTest, ReadsRequiredAndOptionalFields) {
  const JsonValue value =
      parse_ok(R"({"name": "disk", "size": 512, "ssd": true, "label": null, "extra": [1]})");
  const JsonResult<JsonObjectReader> reader =
      JsonObjectReader::open(value, "a drive", {"name", "size", "ssd", "label", "letter"});
  ASSERT_TRUE(reader.ok()) << reader.error().text();
  EXPECT_EQ(*reader->required_string("name"), "disk");
  EXPECT_EQ(*reader->required_u32("size"), 512u);
  EXPECT_EQ(*reader->required_u64("size"), 512u);
  EXPECT_TRUE(*reader->required_bool("ssd"));
  // Null and absent read alike.
  EXPECT_EQ(*reader->optional_string("label"), std::nullopt);
  EXPECT_EQ(*reader->optional_string("letter"), std::nullopt);
  EXPECT_EQ(*reader->optional_u32("letter"), std::nullopt);
  EXPECT_EQ(*reader->optional_bool("ssd"), true);
  EXPECT_EQ(*reader->optional_u32("size"), 512u);
}

TEST(JsonObjectReaderTest, FieldFaults) {
  const JsonValue value = parse_ok("{\n  \"name\": 7,\n  \"flag\": null\n}");
  const JsonResult<JsonObjectReader> reader =
      JsonObjectReader::open(value, "a record", {"name", "flag", "size"});
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(fault_text(reader->required("size")), "missing field `size` at line 4 column 1");
  EXPECT_EQ(fault_text(reader->required_u32("size")), "missing field `size` at line 4 column 1");
  EXPECT_EQ(fault_text(reader->required_string("name")),
            "invalid type: integer `7`, expected a string at line 2 column 11");
  EXPECT_EQ(fault_text(reader->optional_string("name")),
            "invalid type: integer `7`, expected a string at line 2 column 11");
  // A required field given as null is there, with the wrong type.
  EXPECT_EQ(fault_text(reader->required_bool("flag")),
            "invalid type: null, expected a boolean at line 3 column 14");
}

TEST(JsonObjectReaderTest, OpenRefusesWhatIsNotAnObject) {
  EXPECT_EQ(fault_text(JsonObjectReader::open(parse_ok("[1]"), "a record", {"a"})),
            "invalid type: a sequence, expected a record at line 1 column 3");
  EXPECT_EQ(fault_text(JsonObjectReader::open(parse_ok("null"), "a record", {"a"})),
            "invalid type: null, expected a record at line 1 column 4");
}

TEST(JsonObjectReaderTest, DuplicateMembers) {
  const JsonValue value = parse_ok(R"({"x": 1, "a": 1, "x": 2, "b": 1, "a": 2, "b": 2, "x": 3})");

  // Refused at the first known field given a second time; unknown "x" may repeat.
  EXPECT_EQ(fault_text(JsonObjectReader::open(value, "a record", {"b", "a"})),
            "duplicate field `a` at line 1 column 36");
  const JsonResult<JsonObjectReader> tolerant = JsonObjectReader::open(value, "a record", {"c"});
  ASSERT_TRUE(tolerant.ok());
  EXPECT_EQ(tolerant->find("x")->as_unsigned(), 1u);

  const JsonResult<JsonObjectReader> map =
      JsonObjectReader::open(value, "a map", {"a", "b"}, DuplicateKeys::last_wins);
  ASSERT_TRUE(map.ok());
  EXPECT_EQ(map->find("x")->as_unsigned(), 3u);
  EXPECT_EQ(*map->required_u32("a"), 2u);
  EXPECT_EQ(map->find("y"), nullptr);
}

}  // namespace
}  // namespace zintrel
