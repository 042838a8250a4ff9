/*
 * Tests read_registry_value, write_registry_value_verified and restore_registry_snapshot against
 * the fixture's registry, using its helpers to plant and inspect raw values under a test path. A
 * FaultyRegistry is wrapped around that registry wherever a failure, an ignored write or delete,
 * or a change between two queries through one key is needed. The reading tests fix which stored
 * types decode, how REG_SZ bytes become UTF-8, how many bytes a DWORD must have, and which errors
 * count as an absent value. The writing and restoring tests fix the exact error text each failing
 * step reports, since a write is confirmed by reading it back.
 */
#include "registry/registry_access.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/error_messages.h"
#include "registry/faulty_registry.h"
#include "registry/registry_test_support.h"

namespace zintrel {
namespace {
using platform::RegistryData;
using platform::windows_error;
using testing::FaultyRegistry;
using testing::kTestHive;
using testing::reg_dword;
using testing::reg_sz;
using testing::RegistryFaults;
using testing::utf16le;

// Returned for any stored type other than REG_SZ and REG_DWORD. Writing and restoring report it
// too when their read back meets such a type.
constexpr char kUnsupported[] = "unsupported original registry type; the value was not changed";

// Lets a case append NULs or stray bytes to utf16le output. `a` is taken by value and extended in
// place.
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a,
                                    const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The failure when the value read back after a write differs from what was written. `name` is the
// value name.
std::string verification_failed(const std::string& name) {
  return "registry verification failed for " + name + "; the rollback snapshot was retained";
}

class ReadRegistryValueTest : public testing::RegistryTest {};

TEST_F(ReadRegistryValueTest, MissingKeyOrValueReadsAsAbsentAndCreatesNothing) {
  put("Other", reg_dword(1));
  // "Other" creates the test key without "Value", so path() exists but lacks the value, while the
  // deeper path has no key at all. Both read as success with no value.
  for (const std::string& key : {path("Missing\\Deeper"), path()}) {
    auto value = read_registry_value(registry(), kTestHive, key, "Value");
    ASSERT_TRUE(value.ok()) << value.error();
    EXPECT_FALSE(value->has_value()) << key;
  }
  // Reading a missing key does not create it, not even the first missing level.
  EXPECT_FALSE(key_exists(kTestHive, path("Missing")));
}

TEST_F(ReadRegistryValueTest, DecodesRegSzAsUtf16WithoutTrailingNuls) {
  // Traced: "odd length" is five bytes, "ab" plus a lone 'c', and the half unit is dropped. Bytes
  // 00 D8 make a high surrogate not followed by a low one, and 00 DC a lone low one; each becomes
  // U+FFFD. Only trailing NULs are removed, so "a\0b\0" reads as "a\0b".
  const struct {
    const char* label;
    std::vector<std::uint8_t> bytes;
    std::string text;
  } cases[] = {
      {"terminated", utf16le(u"abc") + utf16le(u"\0"), "abc"},
      {"unterminated", utf16le(u"abc"), "abc"},
      {"extra trailing NULs", utf16le(u"abc") + std::vector<std::uint8_t>(6, 0), "abc"},
      {"odd length", utf16le(u"ab") + std::vector<std::uint8_t>{'c'}, "ab"},
      {"odd length after a NUL", utf16le(u"ab") + utf16le(u"\0") + std::vector<std::uint8_t>{0},
       "ab"},
      {"embedded NUL kept", utf16le(std::u16string(u"a\0b\0", 4)), std::string("a\0b", 3)},
      {"beyond ASCII", utf16le(u"\u00c4\u20ac\U0001F600") + utf16le(u"\0"),
       "\u00c4\u20ac\U0001F600"},
      {"unpaired surrogates",
       utf16le(u"x") + std::vector<std::uint8_t>{0x00, 0xD8, 'y', 0, 0x00, 0xDC}, "x\uFFFDy\uFFFD"},
      {"empty", {}, ""},
      {"only NULs", std::vector<std::uint8_t>(4, 0), ""},
  };
  for (const auto& c : cases) {
    put("Text", {platform::kRegSz, c.bytes});
    auto value = read_registry_value(registry(), kTestHive, path(), "Text");
    ASSERT_TRUE(value.ok()) << c.label << ": " << value.error();
    EXPECT_EQ(*value, RegistryValue::str(c.text)) << c.label;
  }
}

TEST_F(ReadRegistryValueTest, DwordMustHoldExactlyFourLittleEndianBytes) {
  // Bytes 78 56 34 12, read little-endian, give 0x12345678.
  put("Number", {platform::kRegDword, {0x78, 0x56, 0x34, 0x12}});
  auto value = read_registry_value(registry(), kTestHive, path(), "Number");
  ASSERT_TRUE(value.ok()) << value.error();
  EXPECT_EQ(*value, RegistryValue::dword(0x12345678));

  // Zero, three and eight bytes are all refused with the text of Windows error 13. None is
  // truncated or padded into a number.
  for (const std::vector<std::uint8_t>& bytes :
       {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{1, 0, 0},
        std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}}) {
    put("Number", {platform::kRegDword, bytes});
    auto refused = read_registry_value(registry(), kTestHive, path(), "Number");
    ASSERT_FALSE(refused.ok()) << bytes.size() << " bytes";
    EXPECT_EQ(refused.error(), windows_error(13).text());
    EXPECT_TRUE(refused.error().ends_with(" (os error 13)")) << refused.error();
  }
}

TEST_F(ReadRegistryValueTest, OtherTypesAreRefused) {
  // Only REG_SZ and REG_DWORD are read. Expandable and multi strings, big-endian DWORDs, binary,
  // QWORD and none all give kUnsupported, even when their bytes would decode.
  const RegistryData cases[] = {
      {platform::kRegExpandSz, utf16le(u"%TEMP%") + utf16le(u"\0")},
      {platform::kRegMultiSz, utf16le(u"a") + utf16le(u"\0") + utf16le(u"\0")},
      {platform::kRegDwordBigEndian, {0, 0, 0, 1}},
      {platform::kRegBinary, {1, 2, 3, 4}},
      {platform::kRegQword, std::vector<std::uint8_t>(8, 0)},
      {platform::kRegNone, {}},
  };
  for (const RegistryData& data : cases) {
    put("Value", data);
    auto value = read_registry_value(registry(), kTestHive, path(), "Value");
    ASSERT_FALSE(value.ok()) << "type " << data.type;
    EXPECT_EQ(value.error(), kUnsupported);
  }
}

// The reader queries the value twice through one open key, and the FaultyRegistry interferes right
// after the first query. A change of type fails with error 222 text, a deletion with error 2, and
// a grown DWORD with error 13. A same-type rewrite ("old" to "new") returns the second query's
// data.
TEST_F(ReadRegistryValueTest, ChangeBetweenTheTwoReadsIsCaught) {
  const struct {
    const char* label;
    RegistryData first;
    std::optional<RegistryData> second;  // nullopt: deleted
    Result<std::optional<RegistryValue>> expected;
  } cases[] = {
      {"text became a number", reg_sz(u"1"), reg_dword(1), Fail(windows_error(222).text())},
      {"number became text", reg_dword(1), reg_sz(u"1"), Fail(windows_error(222).text())},
      {"text deleted", reg_sz(u"1"), std::nullopt, Fail(windows_error(2).text())},
      {"number deleted", reg_dword(1), std::nullopt, Fail(windows_error(2).text())},
      {"number grew", reg_dword(1),
       RegistryData{platform::kRegDword, std::vector<std::uint8_t>(8, 0)},
       Fail(windows_error(13).text())},
      {"text rewritten", reg_sz(u"old"), reg_sz(u"new"),
       std::optional<RegistryValue>(RegistryValue::str("new"))},
  };
  for (const auto& c : cases) {
    put("Value", c.first);
    RegistryFaults faults;
    faults.replace_after_first_query = c.second;
    // Exactly one interference runs: a replacement when `second` holds data, otherwise a deletion.
    faults.delete_after_first_query = !c.second;
    FaultyRegistry faulty(registry(), faults);
    auto value = read_registry_value(faulty, kTestHive, path(), "Value");
    ASSERT_EQ(value.ok(), c.expected.ok()) << c.label;
    if (value.ok()) {
      EXPECT_EQ(*value, *c.expected) << c.label;
    } else {
      EXPECT_EQ(value.error(), c.expected.error()) << c.label;
    }
  }
}

// Only code 3, whether from opening the key or from querying, reads as absent. Codes 5 and 6 keep
// their error text.
TEST_F(ReadRegistryValueTest, OnlyNotFoundCodesReadAsAbsent) {
  put("Value", reg_dword(1));
  const struct {
    const char* label;
    RegistryFaults faults;
    std::optional<std::string> error;  // nullopt: reads as absent
  } cases[] = {
      {"key access denied", {.open_key = windows_error(5)}, windows_error(5).text()},
      {"key path not found", {.open_key = windows_error(3)}, std::nullopt},
      {"value access denied", {.query_value = windows_error(5)}, windows_error(5).text()},
      {"value path not found", {.query_value = windows_error(3)}, std::nullopt},
      {"value invalid handle", {.query_value = windows_error(6)}, windows_error(6).text()},
  };
  for (const auto& c : cases) {
    FaultyRegistry faulty(registry(), c.faults);
    auto value = read_registry_value(faulty, kTestHive, path(), "Value");
    if (c.error) {
      ASSERT_FALSE(value.ok()) << c.label;
      EXPECT_EQ(value.error(), *c.error) << c.label;
    } else {
      ASSERT_TRUE(value.ok()) << c.label << ": " << value.error();
      EXPECT_FALSE(value->has_value()) << c.label;
    }
  }
}

class WriteRegistryValueVerifiedTest : public testing::RegistryTest {};

// Each case writes the same two-level deep value, so the first case creates both missing keys. The
// stored data is compared with the helpers' raw encodings.
TEST_F(WriteRegistryValueVerifiedTest, StoresEachKindAsWindowsDoesAndCreatesMissingKeys) {
  const struct {
    RegistryValue value;
    RegistryData stored;
  } cases[] = {
      {RegistryValue::dword(0), reg_dword(0)},
      {RegistryValue::dword(0xFFFFFFFF), reg_dword(0xFFFFFFFF)},
      {RegistryValue::str(""), reg_sz(u"")},
      {RegistryValue::str("C:\\Temp \u00c4\U0001F600"), reg_sz(u"C:\\Temp \u00c4\U0001F600")},
  };
  const std::string deep = path("New\\Deeper");
  for (const auto& c : cases) {
    auto written = write_registry_value_verified(registry(), kTestHive, deep, "Value", c.value);
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(raw_at(deep, "Value"), c.stored);
  }
}

// A Dword written over the REG_SZ of the same digits must change the type, not just the bytes.
TEST_F(WriteRegistryValueVerifiedTest, ReplacesAValueOfTheOtherType) {
  put("Value", reg_sz(u"0"));
  auto written = write_registry_value_verified(registry(), kTestHive, path(), "Value",
                                               RegistryValue::dword(0));
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(raw("Value"), reg_dword(0));

  // And back again: text written over the DWORD replaces the type as well.
  written = write_registry_value_verified(registry(), kTestHive, path(), "Value",
                                          RegistryValue::str("0"));
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(raw("Value"), reg_sz(u"0"));
}

// Each step reports its own text. A create_key failure says "could not open" with the path, and a
// set_value failure says "could not write" with the name. A failing query while verifying passes
// the bare OS text. A read back that differs gives verification_failed: the old 2, the text "1"
// for DWORD 1, and "ON" for "on" all differ. A binary leftover fails with kUnsupported before any
// comparison.
TEST_F(WriteRegistryValueVerifiedTest, EachFailureHasItsText) {
  const std::string denied = windows_error(5).text();
  const struct {
    const char* label;
    RegistryFaults faults;
    std::optional<RegistryData> before;
    RegistryValue value;
    std::string error;
  } cases[] = {
      {"key cannot be opened",
       {.create_key = windows_error(5)},
       std::nullopt,
       RegistryValue::dword(1),
       "could not open " + path() + ": " + denied},
      {"value cannot be written",
       {.set_value = windows_error(5)},
       std::nullopt,
       RegistryValue::dword(1),
       "could not write Value: " + denied},
      {"value cannot be read back",
       {.query_value = windows_error(5)},
       std::nullopt,
       RegistryValue::dword(1),
       denied},
      {"write did not stick, nothing there",
       {.set_value_does_not_stick = true},
       std::nullopt,
       RegistryValue::dword(1),
       verification_failed("Value")},
      {"write did not stick, other number",
       {.set_value_does_not_stick = true},
       reg_dword(2),
       RegistryValue::dword(1),
       verification_failed("Value")},
      {"write did not stick, same digits as text",
       {.set_value_does_not_stick = true},
       reg_sz(u"1"),
       RegistryValue::dword(1),
       verification_failed("Value")},
      {"write did not stick, text of other case",
       {.set_value_does_not_stick = true},
       reg_sz(u"ON"),
       RegistryValue::str("on"),
       verification_failed("Value")},
      {"write did not stick, unsupported type",
       {.set_value_does_not_stick = true},
       RegistryData{platform::kRegBinary, {1}},
       RegistryValue::dword(1),
       kUnsupported},
      // Reading removes trailing NULs, so such a text never reads back as written.
      {"text ending in NUL",
       {},
       std::nullopt,
       RegistryValue::str(std::string("on\0", 3)),
       verification_failed("Value")},
      {"text not UTF-8",
       {},
       std::nullopt,
       RegistryValue::str("\xff"),
       "could not write Value: " + windows_error(87).text()},
  };
  for (const auto& c : cases) {
    (void)registry().delete_tree(kTestHive, path());
    if (c.before) put("Value", *c.before);
    FaultyRegistry faulty(registry(), c.faults);
    auto written = write_registry_value_verified(faulty, kTestHive, path(), "Value", c.value);
    ASSERT_FALSE(written.ok()) << c.label;
    EXPECT_EQ(written.error(), c.error) << c.label;
  }
  // Only the last case, which had no prior value, is checked here. Its invalid UTF-8 text left
  // nothing stored.
  EXPECT_EQ(raw("Value"), std::nullopt) << "text not UTF-8: nothing may be written";
}

class RestoreRegistrySnapshotTest : public testing::RegistryTest {};

TEST_F(RestoreRegistrySnapshotTest, HiveIsHklmOrHkcuInAnyAsciiCase) {
  // The hive is matched without regard to ASCII case. With no original value, the restore removes
  // the current one.
  for (const char* hive : {"HKCU", "hkcu", "hKcU"}) {
    put("Value", reg_dword(1));
    auto restored = restore_registry_snapshot(registry(), {hive, path(), "Value", std::nullopt});
    ASSERT_TRUE(restored.ok()) << hive << ": " << restored.error();
    EXPECT_EQ(raw("Value"), std::nullopt) << hive;
  }

  put("Value", reg_dword(1));
  // Any other spelling is refused: the full name, separators, spaces, near misses, other hives and
  // a non-ASCII H. The value staying in place shows the refusal happens before any registry
  // change.
  for (const char* hive : {"", "HKEY_CURRENT_USER", "HKCU\\", "\\HKCU", " HKCU", "HKC", "HKCUU",
                           "HKU", "HKCR", "HKCC", "\xef\xbc\xa8KCU" /* fullwidth H */}) {
    auto refused = restore_registry_snapshot(registry(), {hive, path(), "Value", std::nullopt});
    ASSERT_FALSE(refused.ok()) << hive;
    EXPECT_EQ(refused.error(), "invalid registry hive in snapshot");
    EXPECT_EQ(raw("Value"), reg_dword(1)) << hive << ": nothing may be touched";
  }
}

TEST_F(RestoreRegistrySnapshotTest, LowerCaseHklmReachesTheMachineHive) {
  const std::string machine_path = path();  // the same unique path, under HKLM this time
  auto restored = restore_registry_snapshot(
      registry(), {"hklm", machine_path, "Value", RegistryValue::dword(7)});
  ASSERT_TRUE(restored.ok()) << restored.error();
  // Writing under HKLM leaves the same path under HKCU untouched.
  EXPECT_FALSE(raw("Value").has_value()) << "written to HKCU";
  auto value =
      read_registry_value(registry(), platform::RegistryHive::local_machine, machine_path, "Value");
  // Cleanup runs before the assertions, so a failing ASSERT does not leave the machine-hive key
  // behind.
  EXPECT_TRUE(registry().delete_tree(platform::RegistryHive::local_machine, machine_path).ok());
  ASSERT_TRUE(value.ok()) << value.error();
  EXPECT_EQ(*value, RegistryValue::dword(7));
}

TEST_F(RestoreRegistrySnapshotTest, AbsentOriginalRemovesTheValueButNeverTheKey) {
  const RegistrySnapshot snapshot{"HKCU", path("Target"), "Added", std::nullopt};
  put_at(snapshot.path, "Added", reg_dword(1));
  put_at(snapshot.path, "Kept", reg_dword(2));
  // Only the named value goes; the sibling "Kept" and the key both remain.
  auto restored = restore_registry_snapshot(registry(), snapshot);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(raw_at(snapshot.path, "Added"), std::nullopt);
  EXPECT_EQ(raw_at(snapshot.path, "Kept"), reg_dword(2));

  // Restoring again once the value is already gone still succeeds.
  restored = restore_registry_snapshot(registry(), snapshot);
  EXPECT_TRUE(restored.ok()) << "value already gone: " << restored.error();

  ASSERT_TRUE(registry().delete_tree(kTestHive, snapshot.path).ok());
  // With the whole key gone the restore succeeds and does not recreate the key. An absent original
  // opens the key rather than creating it.
  restored = restore_registry_snapshot(registry(), snapshot);
  EXPECT_TRUE(restored.ok()) << "key gone: " << restored.error();
  EXPECT_FALSE(key_exists(kTestHive, snapshot.path)) << "the key must not be created";
}

TEST_F(RestoreRegistrySnapshotTest, OriginalValueIsWrittenBackEvenIntoADeletedKey) {
  const RegistrySnapshot text{"HKCU", path("Gone\\Target"), "Text", RegistryValue::str("before")};
  // With an original value, missing keys are created: neither "Gone" nor "Target" existed before.
  auto restored = restore_registry_snapshot(registry(), text);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(raw_at(text.path, "Text"), reg_sz(u"before"));

  const RegistrySnapshot number{"HKCU", path(), "Number", RegistryValue::dword(0)};
  put("Number", reg_sz(u"changed"));
  // The REG_SZ "changed" is replaced by DWORD 0, type included.
  restored = restore_registry_snapshot(registry(), number);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(raw("Number"), reg_dword(0));
}

// Removal opens the key without creating it, so open error 3 counts as success. After a delete the
// restore reads the value again. It fails both when the delete is ignored and when the delete
// claims error 2 but the value remains. Write-back failures reuse the texts of the verified write.
TEST_F(RestoreRegistrySnapshotTest, EachFailureHasItsText) {
  const std::string denied = windows_error(5).text();
  const struct {
    const char* label;
    RegistryFaults faults;
    std::optional<RegistryValue> original;
    Status expected;
  } cases[] = {
      {"key cannot be opened",
       {.open_key = windows_error(5)},
       std::nullopt,
       Fail("could not open rollback target: " + denied)},
      {"key path not found", {.open_key = windows_error(3)}, std::nullopt, Ok()},
      {"value cannot be removed",
       {.delete_value = windows_error(5)},
       std::nullopt,
       Fail("could not remove rollback target: " + denied)},
      {"removal cannot be checked",
       {.query_value = windows_error(5)},
       std::nullopt,
       Fail("could not verify rollback target: " + denied)},
      {"removal ignored",
       {.delete_value_ignored = true},
       std::nullopt,
       Fail("registry value still exists after rollback")},
      {"removal claimed not found",
       {.delete_value = windows_error(2)},
       std::nullopt,
       Fail("registry value still exists after rollback")},
      {"write back did not stick",
       {.set_value_does_not_stick = true},
       RegistryValue::dword(5),
       Fail(verification_failed("Value"))},
      {"write back refused",
       {.set_value = windows_error(5)},
       RegistryValue::dword(5),
       Fail("could not write Value: " + denied)},
  };
  for (const auto& c : cases) {
    put("Value", reg_dword(1));
    FaultyRegistry faulty(registry(), c.faults);
    auto restored = restore_registry_snapshot(faulty, {"HKCU", path(), "Value", c.original});
    // Successes are compared only on ok(); failures are compared by their text as well.
    ASSERT_EQ(restored.ok(), c.expected.ok()) << c.label;
    if (!restored.ok()) {
      EXPECT_EQ(restored.error(), c.expected.error()) << c.label;
    }
  }
}

}  // namespace
}  // namespace zintrel
