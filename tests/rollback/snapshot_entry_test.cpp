/*
 * Tests the JSON form of SnapshotEntry, writing entries through serialize_snapshot_entry and
 * write_json and reading text through parse_json and deserialize_snapshot_entry. The helpers write
 * and read record a test failure and return a fallback so a test keeps going. The helpers
 * read_fault and read_fault_description return the error text with or without its line and column.
 * Exact expected texts fix the written layout byte for byte. The reading tests fix which inputs
 * are accepted or refused and the exact wording of each refusal.
 */
#include "rollback/snapshot_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "snapshot_test_support.h"

namespace zintrel {
namespace {

using namespace snapshot_test;

constexpr const char* kScheme = "381b4222-f694-41f0-9685-ff5bb260df2e";
constexpr const char* kProcessorSubgroup = "54533251-82be-4824-96c1-47b60b740d00";

// If writing fails, records the failure and returns an empty string, so the comparison that
// follows fails visibly instead of the test stopping.
std::string write(const SnapshotEntry& entry, JsonLayout layout = JsonLayout::indented) {
  Result<std::string> text = write_json(serialize_snapshot_entry(entry), layout);
  EXPECT_TRUE(text.ok()) << text.error();
  return text.ok() ? text.value() : std::string();
}

// A syntax error from parse_json is passed on as this result's error, so callers see parser faults
// and snapshot faults through one type.
JsonResult<SnapshotEntry> read_text(std::string_view text) {
  JsonResult<JsonValue> value = parse_json(text);
  if (!value.ok()) return Fail(std::move(value).error());
  return deserialize_snapshot_entry(*value);
}

SnapshotEntry read(std::string_view text) {
  JsonResult<SnapshotEntry> entry = read_text(text);
  EXPECT_TRUE(entry.ok()) << text << "\n" << entry.error().text();
  // The empty composite is returned only after a failure has been recorded, so the comparisons
  // that follow can still run.
  return entry.ok() ? std::move(entry).value() : composite({});
}

std::string read_fault(std::string_view text) {
  JsonResult<SnapshotEntry> entry = read_text(text);
  // Returns "read" on success so a test that expected a fault fails with a readable difference;
  // text() includes the line and column, as FaultsNameWhatWentWrongAndWhere shows.
  return entry.ok() ? "read" : entry.error().text();
}

std::string read_fault_description(std::string_view text) {
  JsonResult<SnapshotEntry> entry = read_text(text);
  // Only the description, without line and column, for tests that check the wording but not the
  // position.
  return entry.ok() ? "read" : entry.error().description;
}

// --- The written form ------------------------------------------------------------------------

struct Example {
  // Passed to SCOPED_TRACE so a failure names the example it came from.
  const char* name;
  SnapshotEntry entry;
  // The exact indented text: write must produce it and read must turn it back into entry.
  const char* text;
};

// The examples fix the indented layout: two-space indentation, a space after each colon, "kind"
// first, then a fixed key order per kind. Absent optionals are written as null, except was_running
// on Service, which is left out entirely when absent.
std::vector<Example> documented_examples() {
  // Fields in the order scheme, subgroup, setting, original value, matching the key order of its
  // expected text.
  SnapshotEntry::PowerAcSetting ac{kScheme, kProcessorSubgroup,
                                   "36687f9e-e3a5-4dbf-b1dc-15eb381c6863", 50};
  return {
      {"registry dword",
       registry("HKCU", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                "AppsUseLightTheme", RegistryValue::dword(1)),
       R"({
  "kind": "Registry",
  "hive": "HKCU",
  "path": "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
  "name": "AppsUseLightTheme",
  "original_value": {
    "Dword": 1
  }
})"},
      {"registry absent",
       registry("HKLM", "SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection", "AllowTelemetry"),
       R"({
  "kind": "Registry",
  "hive": "HKLM",
  "path": "SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection",
  "name": "AllowTelemetry",
  "original_value": null
})"},
      {"composite of texts",
       composite(
           {registry("HKCU", "Control Panel\\Keyboard", "KeyboardDelay", RegistryValue::str("1")),
            registry("HKCU", "Control Panel\\Keyboard", "KeyboardSpeed",
                     RegistryValue::str("31"))}),
       R"({
  "kind": "Composite",
  "entries": [
    {
      "kind": "Registry",
      "hive": "HKCU",
      "path": "Control Panel\\Keyboard",
      "name": "KeyboardDelay",
      "original_value": {
        "Str": "1"
      }
    },
    {
      "kind": "Registry",
      "hive": "HKCU",
      "path": "Control Panel\\Keyboard",
      "name": "KeyboardSpeed",
      "original_value": {
        "Str": "31"
      }
    }
  ]
})"},
      {"power ac setting", ac,
       R"({
  "kind": "PowerAcSetting",
  "scheme_guid": "381b4222-f694-41f0-9685-ff5bb260df2e",
  "subgroup_guid": "54533251-82be-4824-96c1-47b60b740d00",
  "setting_guid": "36687f9e-e3a5-4dbf-b1dc-15eb381c6863",
  "original_value": 50
})"},
      {"power scheme", power_scheme(kScheme),
       R"({
  "kind": "PowerScheme",
  "previous_guid": "381b4222-f694-41f0-9685-ff5bb260df2e"
})"},
      {"legacy boost", SnapshotEntry::PowerSetting{"2", "1"},
       R"({
  "kind": "PowerSetting",
  "ac_index": "2",
  "dc_index": "1"
})"},
      {"boost composite",
       composite({power_index(kScheme, kProcessorSubgroup, "be337238-0d82-4146-a960-4f3749d470c7"),
                  power_index(kScheme, kProcessorSubgroup, "893dee8e-2bef-41e0-89c6-b55d0929964c",
                              5, 5)}),
       R"({
  "kind": "Composite",
  "entries": [
    {
      "kind": "PowerSettingIndex",
      "scheme_guid": "381b4222-f694-41f0-9685-ff5bb260df2e",
      "subgroup_guid": "54533251-82be-4824-96c1-47b60b740d00",
      "setting_guid": "be337238-0d82-4146-a960-4f3749d470c7",
      "ac_index": null,
      "dc_index": null
    },
    {
      "kind": "PowerSettingIndex",
      "scheme_guid": "381b4222-f694-41f0-9685-ff5bb260df2e",
      "subgroup_guid": "54533251-82be-4824-96c1-47b60b740d00",
      "setting_guid": "893dee8e-2bef-41e0-89c6-b55d0929964c",
      "ac_index": 5,
      "dc_index": 5
    }
  ]
})"},
      {"created key",
       SnapshotEntry::RegistryKeyCreated{
           "HKCU", "Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}"},
       R"({
  "kind": "RegistryKeyCreated",
  "hive": "HKCU",
  "path": "Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}"
})"},
      {"tcp provider", SnapshotEntry::TcpCongestionProvider{"Internet", "CUBIC"},
       R"({
  "kind": "TcpCongestionProvider",
  "setting_name": "Internet",
  "previous": "CUBIC"
})"},
      // Not among the documented examples, but the same rules: a list of texts, an optional
      // flag written as null, and text outside ASCII written as UTF-8.
      {"dns", SnapshotEntry::Dns{"Ethernet \xC3\xA4", {"192.168.1.1", "8.8.8.8"}, std::nullopt},
       "{\n"
       "  \"kind\": \"Dns\",\n"
       "  \"interface\": \"Ethernet \xC3\xA4\",\n"
       "  \"previous_servers\": [\n"
       "    \"192.168.1.1\",\n"
       "    \"8.8.8.8\"\n"
       "  ],\n"
       "  \"previous_automatic\": null\n"
       "}"},
      {"dns automatic", SnapshotEntry::Dns{"Wi-Fi", {}, true},
       R"({
  "kind": "Dns",
  "interface": "Wi-Fi",
  "previous_servers": [],
  "previous_automatic": true
})"},
      {"service running", SnapshotEntry::Service{"WSearch", "START_TYPE : 2 AUTO_START", true},
       R"({
  "kind": "Service",
  "name": "WSearch",
  "previous_start_type": "START_TYPE : 2 AUTO_START",
  "was_running": true
})"},
      {"service without running state",
       SnapshotEntry::Service{"WSearch", "START_TYPE : 4 DISABLED", std::nullopt},
       R"({
  "kind": "Service",
  "name": "WSearch",
  "previous_start_type": "START_TYPE : 4 DISABLED"
})"},
  };
}

// Checks both directions for each example. Writing must match the text byte for byte, and reading
// the text must give an equal entry, so a change on either side fails here.
TEST(SnapshotEntryJsonTest, ExamplesRoundTripByteForByte) {
  for (const Example& example : documented_examples()) {
    SCOPED_TRACE(example.name);
    EXPECT_EQ(write(example.entry), example.text);
    EXPECT_EQ(read(example.text), example.entry);
  }
}

// kind_name returns the same string that is written as the "kind" tag, also for
// default-constructed and empty entries.
TEST(SnapshotEntryJsonTest, KindNamesFollowDeclarationOrder) {
  EXPECT_STREQ(SnapshotEntry(SnapshotEntry::PowerAcSetting{}).kind_name(), "PowerAcSetting");
  EXPECT_STREQ(registry("HKCU", "p", "n").kind_name(), "Registry");
  EXPECT_STREQ(SnapshotEntry(SnapshotEntry::TcpCongestionProvider{}).kind_name(),
               "TcpCongestionProvider");
  EXPECT_STREQ(composite({}).kind_name(), "Composite");
}

// Composites may nest and may be empty as far as the JSON form goes; refusing them is the
// validation's job, so the reader and writer must carry them through unchanged.
TEST(SnapshotEntryJsonTest, NestedAndEmptyCompositesSurviveReadAndWrite) {
  // Holds a composite with one member, an empty composite and a plain entry, so the writer must
  // handle both filled and empty arrays inside an array.
  const SnapshotEntry nested = composite(
      {composite({registry("HKCU", "Control Panel\\Mouse", "MouseSpeed", RegistryValue::str("1"))}),
       composite({}), power_scheme(kScheme)});
  const std::string text = write(nested);
  // An empty array is written on one line as [], not opened across lines.
  EXPECT_NE(text.find("\"entries\": []"), std::string::npos) << text;
  const SnapshotEntry back = read(text);
  EXPECT_EQ(back, nested);
  // Writing what was read gives the same bytes again, so a read-and-write cycle is stable.
  EXPECT_EQ(write(back), text);
}

TEST(SnapshotEntryJsonTest, CompositesAsDeepAsTheReaderAllowsAreRead) {
  // Each composite takes two nesting levels (its object and its array); the JSON reader stops
  // at 128, which bounds how deep reading a snapshot recurses.
  const auto chain = [](int depth) {
    // chain(1) is one empty composite, which is two levels. Each loop step wraps it once more, so
    // chain(64) reaches 128 levels and chain(65) reaches 130.
    SnapshotEntry entry = composite({});
    for (int i = 1; i < depth; ++i) entry = composite({entry});
    return entry;
  };
  const SnapshotEntry deepest = chain(64);
  const std::string text = write(deepest, JsonLayout::compact);
  EXPECT_EQ(read(text), deepest);
  // One composite more is refused with the reader's depth fault rather than read.
  EXPECT_EQ(read_fault_description(write(chain(65), JsonLayout::compact)), "nesting too deep");
}

// --- Reading ---------------------------------------------------------------------------------

TEST(SnapshotEntryReadTest, KindMayStandAnywhere) {
  // The reader finds "kind" even when it comes last, so the tag need not come before the fields it
  // selects.
  EXPECT_EQ(read(R"({"hive": "HKCU", "path": "p", "name": "n", "original_value": null,
                     "kind": "Registry"})"),
            registry("HKCU", "p", "n"));
  EXPECT_EQ(read(R"({"previous": "CUBIC", "kind": "TcpCongestionProvider",
                     "setting_name": "Internet"})"),
            SnapshotEntry(SnapshotEntry::TcpCongestionProvider{"Internet", "CUBIC"}));
}

TEST(SnapshotEntryReadTest, NullAndMissingOptionalsBothMeanAbsent) {
  const SnapshotEntry absent = registry("HKCU", "p", "n");
  // Leaving original_value out and writing it as null give the same entry, one with no value.
  EXPECT_EQ(read(R"({"kind": "Registry", "hive": "HKCU", "path": "p", "name": "n"})"), absent);
  EXPECT_EQ(read(R"({"kind": "Registry", "hive": "HKCU", "path": "p", "name": "n",
                     "original_value": null})"),
            absent);
  // A DWORD of 0 is a value that existed.
  EXPECT_EQ(read(R"({"kind": "Registry", "hive": "HKCU", "path": "p", "name": "n",
                     "original_value": {"Dword": 0}})"),
            registry("HKCU", "p", "n", RegistryValue::dword(0)));

  const SnapshotEntry no_flag = SnapshotEntry::Dns{"Wi-Fi", {"1.1.1.1"}, std::nullopt};
  EXPECT_EQ(read(R"({"kind": "Dns", "interface": "Wi-Fi", "previous_servers": ["1.1.1.1"]})"),
            no_flag);
  EXPECT_EQ(read(R"({"kind": "Dns", "interface": "Wi-Fi", "previous_servers": ["1.1.1.1"],
                     "previous_automatic": null})"),
            no_flag);

  // With no indexes given, both ac_index and dc_index are absent.
  const SnapshotEntry no_override = power_index(kScheme, kProcessorSubgroup, "s");
  EXPECT_EQ(read(R"({"kind": "PowerSettingIndex", "scheme_guid": ")" + std::string(kScheme) +
                 R"(", "subgroup_guid": ")" + kProcessorSubgroup + R"(", "setting_guid": "s"})"),
            no_override);
  // The writer puts null for both indexes, and reading those nulls back gives the same entry.
  EXPECT_EQ(read(write(no_override)), no_override);

  // The writer leaves was_running out when absent, yet an explicit null is also read as absent.
  EXPECT_EQ(read(R"({"kind": "Service", "name": "WSearch", "previous_start_type": "x",
                     "was_running": null})"),
            SnapshotEntry(SnapshotEntry::Service{"WSearch", "x", std::nullopt}));
}

TEST(SnapshotEntryReadTest, UnknownKeysAreDroppedOnTheNextWrite) {
  // The unknown key note appears twice without a duplicate-field fault, unlike repeated known keys
  // such as kind or name in the fault cases; its values are not checked.
  const SnapshotEntry entry = read(R"({"kind": "PowerScheme", "note": 1, "note": [true],
                                       "previous_guid": "g"})");
  EXPECT_EQ(entry, power_scheme("g"));
  // Nothing of the unknown key survives in the written text.
  EXPECT_EQ(write(entry, JsonLayout::compact), R"({"kind":"PowerScheme","previous_guid":"g"})");
}

TEST(SnapshotEntryReadTest, Uint32FieldsTakeOnlyIntegersInRange) {
  const auto dword = [](const std::string& value) {
    return R"({"kind": "Registry", "hive": "HKCU", "path": "p", "name": "n",
               "original_value": {"Dword": )" +
           value + "}}";
  };
  // 4294967295, the largest 32-bit value, is read unchanged.
  EXPECT_EQ(read(dword("4294967295")),
            registry("HKCU", "p", "n", RegistryValue::dword(4294967295u)));

  struct Case {
    std::string value;
    const char* fault;
  };
  // Negative and too-large integers are value faults. 1.0 is refused as a float even though it is
  // whole, and a quoted number is refused as a string.
  const Case refused[] = {
      {"-1", "invalid value: integer `-1`, expected u32"},
      {"4294967296", "invalid value: integer `4294967296`, expected u32"},
      {"1.0", "invalid type: floating point `1.0`, expected u32"},
      {R"("1")", R"(invalid type: string "1", expected u32)"},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(read_fault_description(dword(c.value)), c.fault) << c.value;
  }

  const auto ac = [](const std::string& value) {
    return R"({"kind": "PowerAcSetting", "scheme_guid": "a", "subgroup_guid": "b",
               "setting_guid": "c", "original_value": )" +
           value + "}";
  };
  // Unlike the Registry original_value, the PowerAcSetting one is required: null is a type fault
  // here, not an absent value.
  EXPECT_EQ(read_fault_description(ac("-1")), "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(read_fault_description(ac("null")), "invalid type: null, expected u32");
  // An optional index, once present, must still fit in 32 bits.
  EXPECT_EQ(read_fault_description(
                R"({"kind": "PowerSettingIndex", "scheme_guid": "a", "subgroup_guid": "b",
                    "setting_guid": "c", "ac_index": 4294967296})"),
            "invalid value: integer `4294967296`, expected u32");
}

TEST(SnapshotEntryReadTest, OriginalValueIsAnObjectWithOneKnownKey) {
  const auto with = [](const std::string& value) {
    return R"({"kind": "Registry", "hive": "HKCU", "path": "p", "name": "n",
               "original_value": )" +
           value + "}";
  };
  // The Str payload is kept as plain text, whatever it says.
  EXPECT_EQ(read(with(R"({"Str": "NotSpecified"})")),
            registry("HKCU", "p", "n", RegistryValue::str("NotSpecified")));

  struct Case {
    const char* value;
    const char* fault;
  };
  // The object must hold exactly one key, and the same key twice counts as two. Variant names are
  // case-sensitive, and the payload type must match the variant.
  const Case refused[] = {
      {R"({"Dword": 1, "Str": "1"})", "invalid value: a map, expected map with a single key"},
      {R"({"Dword": 1, "Dword": 1})", "invalid value: a map, expected map with a single key"},
      {"{}", "invalid value: a map, expected map with a single key"},
      {R"("Dword")", R"(invalid type: string "Dword", expected enum RegistryValue)"},
      {"1", "invalid type: integer `1`, expected enum RegistryValue"},
      {R"({"dword": 1})", "unknown variant `dword`, expected `Dword` or `Str`"},
      {R"({"Str": 1})", "invalid type: integer `1`, expected a string"},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(read_fault_description(with(c.value)), c.fault) << c.value;
  }
}

TEST(SnapshotEntryReadTest, FaultsNameWhatWentWrongAndWhere) {
  struct Case {
    const char* text;
    const char* fault;
  };
  // The column, counted from 1, is that of the last character read when the fault is found. In the
  // first case "registry" spans columns 9 to 18, so the fault is at 18. A missing field is
  // reported at the closing brace. A duplicate is reported at the end of its second key, column 28
  // for kind.
  const Case cases[] = {
      {R"({"kind":"registry","hive":"HKCU","path":"p","name":"n"})",
       "unknown variant `registry`, expected one of `PowerAcSetting`, `Registry`, "
       "`PowerScheme`, `Dns`, `PowerSetting`, `PowerSettingIndex`, `Service`, "
       "`RegistryKeyCreated`, `TcpCongestionProvider`, `Composite` at line 1 column 18"},
      {R"({"hive":"HKCU"})", "missing field `kind` at line 1 column 15"},
      {R"({"kind":"PowerScheme","kind":"PowerScheme","previous_guid":"g"})",
       "duplicate field `kind` at line 1 column 28"},
      {R"({"kind":"Registry","name":"a","hive":"h","path":"p","name":"b"})",
       "duplicate field `name` at line 1 column 58"},
      {"{\"kind\": \"Registry\",\n \"hive\": \"HKCU\"}",
       "missing field `path` at line 2 column 16"},
      {R"({"kind":3})",
       "invalid type: integer `3`, expected variant identifier at line 1 column 9"},
      {R"(["Registry"])",
       "invalid type: a sequence, expected internally tagged enum SnapshotEntry at line 1 column "
       "12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_fault(c.text), c.fault) << c.text;
  }
}

// Compared by description only, so no positions appear and the texts may span lines freely.
TEST(SnapshotEntryReadTest, FieldsOfTheWrongTypeAreRefused) {
  struct Case {
    const char* text;
    const char* fault;
  };
  // A missing required field is refused for any kind. Nested values are checked by type: strings
  // must be strings, lists arrays, flags booleans and members objects. The first fault found
  // anywhere in a composite becomes the whole entry's fault.
  const Case cases[] = {
      {R"("Registry")",
       R"(invalid type: string "Registry", expected internally tagged enum SnapshotEntry)"},
      {R"({"kind": "PowerScheme"})", "missing field `previous_guid`"},
      {R"({"kind": "Registry", "hive": "HKCU", "path": 5, "name": "n"})",
       "invalid type: integer `5`, expected a string"},
      {R"({"kind": "Dns", "interface": "x", "previous_servers": "1.1.1.1"})",
       R"(invalid type: string "1.1.1.1", expected a sequence)"},
      {R"({"kind": "Dns", "interface": "x", "previous_servers": [1]})",
       "invalid type: integer `1`, expected a string"},
      {R"({"kind": "Dns", "interface": "x", "previous_servers": [], "previous_automatic": "yes"})",
       R"(invalid type: string "yes", expected a boolean)"},
      {R"({"kind": "Service", "name": "WSearch", "previous_start_type": "x", "was_running": 1})",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"kind": "Composite", "entries": {}})", "invalid type: a map, expected a sequence"},
      {R"({"kind": "Composite"})", "missing field `entries`"},
      // A member is read by the same rules, and its fault is the snapshot's fault.
      {R"({"kind": "Composite", "entries": [
            {"kind": "PowerScheme", "previous_guid": "g"},
            {"kind": "Composite", "entries": [{"kind": "Nope"}]}]})",
       "unknown variant `Nope`, expected one of `PowerAcSetting`, `Registry`, `PowerScheme`, "
       "`Dns`, `PowerSetting`, `PowerSettingIndex`, `Service`, `RegistryKeyCreated`, "
       "`TcpCongestionProvider`, `Composite`"},
      {R"({"kind": "Composite", "entries": [{"kind": "PowerScheme"}]})",
       "missing field `previous_guid`"},
      {R"({"kind": "Composite", "entries": [7]})",
       "invalid type: integer `7`, expected internally tagged enum SnapshotEntry"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_fault_description(c.text), c.fault) << c.text;
  }
}

}  // namespace
}  // namespace zintrel
