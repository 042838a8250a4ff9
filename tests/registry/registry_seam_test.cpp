// The registry seam as the program relies on it, against Wine's registry on Windows builds and
// the simulated PC's on Linux.
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/error_messages.h"
#include "platform/process.h"
#include "registry/registry_access.h"
#include "registry/registry_test_support.h"

namespace zintrel {
namespace {
using platform::RegistryAccess;
using platform::RegistryData;
using testing::kTestHive;
using testing::reg_dword;
using testing::reg_sz;
using testing::utf16le;

class RegistrySeamTest : public testing::RegistryTest {};

const std::vector<std::string> kNoNames;
const RegistryData kNoData{platform::kRegNone, {}};

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(RegistrySeamTest, EveryValueTypeKeepsItsTypeAndBytes) {
  const std::vector<std::pair<std::string, RegistryData>> values = {
      {"None", {platform::kRegNone, {}}},
      {"Sz", reg_sz(u"text")},
      {"OddSz", {platform::kRegSz, {'a', 0, 'b'}}},
      {"ExpandSz", {platform::kRegExpandSz, utf16le(u"%TEMP%")}},
      {"EmptyBinary", {platform::kRegBinary, {}}},
      {"Binary", {platform::kRegBinary, {0, 1, 0xFE, 0xFF}}},
      {"ShortDword", {platform::kRegDword, {1, 2, 3}}},
      {"BigEndian", {platform::kRegDwordBigEndian, {0, 0, 0, 1}}},
      {"MultiSz", {platform::kRegMultiSz, utf16le(std::u16string(u"a\0b\0\0", 5))}},
      {"Qword", {platform::kRegQword, {1, 2, 3, 4, 5, 6, 7, 8}}},
      {"Unnamed type", {0x12345, {9}}},
  };
  std::vector<std::string> names;
  for (const auto& [name, data] : values) {
    put(name, data);
    names.push_back(name);
  }
  for (const auto& [name, data] : values) EXPECT_EQ(raw(name), data) << name;

  auto key = registry().open_key(kTestHive, path(), RegistryAccess::read);
  ASSERT_TRUE(key.ok()) << key.error().text();
  auto listed = (*key)->value_names();
  ASSERT_TRUE(listed.ok()) << listed.error().text();
  EXPECT_EQ(sorted(*listed), sorted(names));
}

TEST_F(RegistrySeamTest, MissingKeysAndValuesAreCodeTwo) {
  put_at(path("Parent\\Child"), "Value", reg_dword(1));
  for (const std::string& missing : {path("Nope"), path("Nope\\Deeper")}) {
    auto key = registry().open_key(kTestHive, missing, RegistryAccess::read);
    ASSERT_FALSE(key.ok()) << missing;
    EXPECT_EQ(key.error().code, 2u) << missing;
    auto tree = registry().delete_tree(kTestHive, missing);
    ASSERT_FALSE(tree.ok()) << missing;
    EXPECT_EQ(tree.error().code, 2u);
  }

  auto key = registry().open_key(kTestHive, path("Parent\\Child"), RegistryAccess::all);
  ASSERT_TRUE(key.ok()) << key.error().text();
  auto query = (*key)->query_value("Nope");
  ASSERT_FALSE(query.ok());
  EXPECT_EQ(query.error().code, 2u);
  auto removed = (*key)->delete_value("Nope");
  ASSERT_FALSE(removed.ok());
  EXPECT_EQ(removed.error().code, 2u);

  ASSERT_TRUE(registry().delete_tree(kTestHive, path("Parent")).ok());
  EXPECT_FALSE(key_exists(kTestHive, path("Parent\\Child")));
  EXPECT_TRUE(key_exists(kTestHive, path()));
}

TEST_F(RegistrySeamTest, AccessIsCheckedOnTheOpenKey) {
  put("Value", reg_dword(1));
  auto reader = registry().open_key(kTestHive, path(), RegistryAccess::read);
  ASSERT_TRUE(reader.ok()) << reader.error().text();
  auto set = (*reader)->set_value("Value", reg_dword(2));
  ASSERT_FALSE(set.ok());
  EXPECT_EQ(set.error().code, 5u);
  auto removed = (*reader)->delete_value("Value");
  ASSERT_FALSE(removed.ok());
  EXPECT_EQ(removed.error().code, 5u);
  EXPECT_EQ(raw("Value"), reg_dword(1));

  auto setter = registry().open_key(kTestHive, path(), RegistryAccess::query_and_set);
  ASSERT_TRUE(setter.ok()) << setter.error().text();
  EXPECT_TRUE((*setter)->set_value("Value", reg_dword(2)).ok());
  EXPECT_EQ(raw("Value"), reg_dword(2));
  EXPECT_TRUE((*setter)->delete_value("Value").ok());
  EXPECT_EQ(raw("Value"), std::nullopt);
}

TEST_F(RegistrySeamTest, NamesIgnoreAsciiCaseAndKeepTheirFirstCase) {
  put_at(path("MixedKey"), "MyValue", reg_dword(1));
  put_at(path("MIXEDKEY"), "MYVALUE", reg_dword(2));
  EXPECT_EQ(raw_at(path("mixedkey"), "myvalue"), reg_dword(2));

  auto parent = registry().open_key(kTestHive, path(), RegistryAccess::read);
  ASSERT_TRUE(parent.ok()) << parent.error().text();
  EXPECT_EQ((*parent)->subkey_names().value_or(kNoNames), std::vector<std::string>{"MixedKey"});
  auto key = registry().open_key(kTestHive, path("mixedKEY"), RegistryAccess::read);
  ASSERT_TRUE(key.ok()) << key.error().text();
  EXPECT_EQ((*key)->value_names().value_or(kNoNames), std::vector<std::string>{"MyValue"});
}

// An open key is the key itself, not what was in it when it was opened: the rollback of one
// process and the reads of another meet in the same registry.
TEST_F(RegistrySeamTest, AnOpenKeySeesWhatAnotherProcessWrites) {
  put("Shared", reg_sz(u"from the test"));
  auto key = registry().open_key(kTestHive, path(), RegistryAccess::read);
  ASSERT_TRUE(key.ok()) << key.error().text();
  ASSERT_EQ((*key)->query_value("Shared").value_or(kNoData), reg_sz(u"from the test"));

  auto peer = platform::run_child(testing::sibling_program("registry_peer_program"),
                                  {path(), "Shared", "from the peer"});
  ASSERT_TRUE(peer.ok()) << peer.error().text();
  ASSERT_EQ(peer->exit_code, 0) << peer->standard_error;
  EXPECT_EQ(peer->standard_output, "from the test");
  EXPECT_EQ((*key)->query_value("Shared").value_or(kNoData), reg_sz(u"from the peer"));

  ASSERT_TRUE(registry().delete_tree(kTestHive, path()).ok());
  auto deleted = (*key)->query_value("Shared");
  ASSERT_FALSE(deleted.ok()) << "a key deleted while open holds nothing";
  EXPECT_EQ(deleted.error().code, 1018u) << deleted.error().text();
}

#ifndef _WIN32
// Windows folds the case of names with its own Unicode table; the simulated PC folds A-Z only,
// which is all the program's names need.
TEST_F(RegistrySeamTest, SimulatedNamesFoldNoCaseBeyondAscii) {
  put_at(path("\u00c4rger"), "\u00c4", reg_dword(1));
  put_at(path("\u00e4rger"), "\u00e4", reg_dword(2));
  EXPECT_EQ(raw_at(path("\u00c4rger"), "\u00c4"), reg_dword(1));
  EXPECT_EQ(raw_at(path("\u00e4rger"), "\u00e4"), reg_dword(2));
  EXPECT_EQ(raw_at(path("\u00c4rger"), "\u00e4"), std::nullopt);
}

TEST_F(RegistrySeamTest, SimulatedPcStartsWithProgramFilesDir) {
  auto value =
      read_registry_value(registry(), platform::RegistryHive::local_machine,
                          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
  ASSERT_TRUE(value.ok()) << value.error();
  EXPECT_EQ(*value, RegistryValue::str(path_to_utf8(sim_root() / "Program Files")));
}

// A hive the simulated PC cannot read is reported and left alone, never replaced by a new one.
TEST_F(RegistrySeamTest, SimulatedDamagedHiveIsNeitherReadNorReplaced) {
  put("Value", reg_dword(1));
  const auto hive_file = sim_root() / "state" / "registry-hkcu.json";
  testing::write_text(hive_file, "{\"values\": 1}");
  auto read = read_registry_value(registry(), kTestHive, path(), "Value");
  ASSERT_FALSE(read.ok());
  EXPECT_NE(read.error().find("damaged"), std::string::npos) << read.error();
  EXPECT_FALSE(registry().create_key(kTestHive, path("New")).ok());
  EXPECT_EQ(testing::read_text(hive_file), "{\"values\": 1}");
}

// An open key keeps the hive it last read and checked, but only while the file's text is the
// same: a hive damaged after the key read it, and mended later, is seen as each.
TEST_F(RegistrySeamTest, SimulatedOpenKeyNeverReadsAHeldHiveOverAChangedFile) {
  put("Value", reg_dword(1));
  const auto hive_file = sim_root() / "state" / "registry-hkcu.json";
  const std::string sound = testing::read_text(hive_file);
  auto key = registry().open_key(kTestHive, path(), RegistryAccess::read);
  ASSERT_TRUE(key.ok()) << key.error().text();
  ASSERT_EQ((*key)->query_value("Value").value_or(kNoData), reg_dword(1));

  testing::write_text(hive_file, "{\"values\": 1}");
  auto damaged = (*key)->query_value("Value");
  ASSERT_FALSE(damaged.ok());
  EXPECT_NE(damaged.error().text().find("damaged"), std::string::npos) << damaged.error().text();
  EXPECT_FALSE((*key)->value_names().ok()) << "asked again, the damaged file is read again";

  testing::write_text(hive_file, sound);
  EXPECT_EQ((*key)->query_value("Value").value_or(kNoData), reg_dword(1));
}
#endif

}  // namespace
}  // namespace zintrel
