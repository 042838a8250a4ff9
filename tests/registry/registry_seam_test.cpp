// The registry seam as the program relies on it, against Wine's registry on Windows builds and
// the simulated PC's on Linux.
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/json_write.h"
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
  auto entries = (*parent)->subkey_entries();
  ASSERT_TRUE(entries.ok()) << entries.error().text();
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ(entries->front().value_or(""), "MixedKey");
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

// The simulated hives keep one file per top-level key; the test's own key lies under Software.
class SimulatedHiveTest : public RegistrySeamTest {
 protected:
  std::filesystem::path hive_folder(platform::RegistryHive hive) const {
    return sim_root() / "state" /
           (hive == platform::RegistryHive::local_machine ? "registry-hklm" : "registry-hkcu");
  }
  std::filesystem::path software_file() const { return hive_folder(kTestHive) / "software.json"; }

  // The names of the files in a hive's folder, sorted.
  std::vector<std::string> file_names(platform::RegistryHive hive) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(hive_folder(hive))) {
      names.push_back(path_to_utf8(entry.path().filename()));
    }
    return sorted(names);
  }

  // Every file of both hives' folders, by its path under the state folder, with its bytes.
  std::map<std::string, std::string> hive_files() const {
    std::map<std::string, std::string> files;
    for (const auto hive : {platform::RegistryHive::local_machine, kTestHive}) {
      for (const auto& entry : std::filesystem::directory_iterator(hive_folder(hive))) {
        files[path_to_utf8(entry.path().lexically_relative(sim_root() / "state"))] =
            testing::read_text(entry.path());
      }
    }
    return files;
  }

  // The top-level keys of the test's hive, as its root lists them.
  static std::vector<std::string> top_level_names() {
    auto root = registry().open_key(kTestHive, "", RegistryAccess::read);
    EXPECT_TRUE(root.ok()) << root.error().text();
    if (!root.ok()) return {};
    auto names = (*root)->subkey_names();
    EXPECT_TRUE(names.ok()) << names.error().text();
    return names.value_or(kNoNames);
  }

  // Every key and value of a hive as the seam reads it, one line each, in enumeration order.
  static void dump(platform::RegistryHive hive, const std::string& key_path,
                   std::vector<std::string>& lines) {
    auto key = registry().open_key(hive, key_path, RegistryAccess::read);
    ASSERT_TRUE(key.ok()) << key_path << ": " << key.error().text();
    lines.push_back("[" + key_path + "]");
    auto values = (*key)->value_names();
    ASSERT_TRUE(values.ok()) << values.error().text();
    for (const std::string& name : *values) {
      auto data = (*key)->query_value(name);
      ASSERT_TRUE(data.ok()) << data.error().text();
      std::string line = name + "=" + std::to_string(data->type) + ":";
      for (const std::uint8_t byte : data->bytes) line += std::to_string(byte) + ",";
      lines.push_back(line);
    }
    auto subkeys = (*key)->subkey_names();
    ASSERT_TRUE(subkeys.ok()) << subkeys.error().text();
    for (const std::string& name : *subkeys) {
      dump(hive, key_path.empty() ? name : key_path + "\\" + name, lines);
    }
  }
  static std::vector<std::string> dump(platform::RegistryHive hive) {
    std::vector<std::string> lines;
    dump(hive, "", lines);
    return lines;
  }
};

// A hive the simulated PC cannot read is reported and left alone, never replaced by a new one,
// and what it holds under its other top-level keys still reads and changes.
TEST_F(SimulatedHiveTest, DamagedTopLevelFileIsNeitherReadNorReplaced) {
  put("Value", reg_dword(1));
  std::uint32_t elsewhere = 2;
  put_at("Other", "Elsewhere", reg_dword(elsewhere));
  const std::string misplaced = "{\"name\":\"Other\",\"values\":[],\"subkeys\":[]}";
  for (const std::string& damage :
       {std::string("{\"values\": 1}"), std::string("{\"name\""), misplaced}) {
    SCOPED_TRACE(damage);
    testing::write_text(software_file(), damage);
    auto read = read_registry_value(registry(), kTestHive, path(), "Value");
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find("damaged"), std::string::npos) << read.error();
    EXPECT_FALSE(registry().create_key(kTestHive, path("New")).ok());
    EXPECT_FALSE(registry().delete_tree(kTestHive, path()).ok());
    EXPECT_FALSE(registry().delete_tree(kTestHive, "SOFTWARE").ok());
    auto root = registry().open_key(kTestHive, "", RegistryAccess::read);
    ASSERT_TRUE(root.ok()) << root.error().text();
    EXPECT_FALSE((*root)->subkey_names().ok()) << "the root lists every top-level file";
    EXPECT_EQ(testing::read_text(software_file()), damage);

    EXPECT_EQ(raw_at("Other", "Elsewhere"), reg_dword(elsewhere));
    put_at("Other", "Elsewhere", reg_dword(++elsewhere));
    EXPECT_EQ(raw_at("other", "Elsewhere"), reg_dword(elsewhere));
  }
}

// An open key keeps the hive it last read and checked, but only while the file's text is the
// same: a hive damaged after the key read it, and mended later, is seen as each.
TEST_F(SimulatedHiveTest, OpenKeyNeverReadsAHeldHiveOverAChangedFile) {
  put("Value", reg_dword(1));
  const auto hive_file = software_file();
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

TEST_F(SimulatedHiveTest, AChangeRewritesOnlyTheFileOfItsTopLevelKey) {
  put_at("Other", "Elsewhere", reg_dword(1));
  put("Value", reg_dword(1));
  const std::string software =
      path_to_utf8(software_file().lexically_relative(sim_root() / "state"));
  auto before = hive_files();
  ASSERT_EQ(before.count(software), 1u);
  const std::vector<std::function<void()>> changes = {
      [&] { put("Value", reg_dword(2)); },
      [&] { put_at(path("Deeper\\Still"), "Value", reg_dword(3)); },
      [&] { ASSERT_TRUE(registry().delete_tree(kTestHive, path("Deeper")).ok()); },
      [&] {
        auto key = registry().open_key(kTestHive, path(), RegistryAccess::all);
        ASSERT_TRUE(key.ok()) << key.error().text();
        ASSERT_TRUE((*key)->delete_value("Value").ok());
      },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    changes[i]();
    auto after = hive_files();
    EXPECT_NE(after[software], before[software]);
    after[software] = before[software];
    EXPECT_EQ(after, before);
    before = hive_files();
  }
}

// Top-level keys are files: one per key whatever the case it is named in, created with the key and
// removed with it, listed in the order Windows lists them, and refused, never cut short, when the
// name is too long for a file.
TEST_F(SimulatedHiveTest, TopLevelKeysComeAndGoWithTheirFiles) {
  const std::string longest(250, 'k');  // with ".json", the file systems' 255 bytes
  // "Tab%09Name" would share the file of "Tab\tName" if "%" were kept as it is.
  const std::vector<std::string> names = {"Zeta",      "a/b",     "Tab%09Name",
                                          "%root",     ".hidden", "_under",
                                          "Tab\tName", longest,   "\u00c4rger"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    put_at(names[i], "Index", reg_dword(static_cast<std::uint32_t>(i)));
  }
  put_at("SOFTWARE\\Other", "Index", reg_dword(99));
  auto root = registry().open_key(kTestHive, "", RegistryAccess::all);
  ASSERT_TRUE(root.ok()) << root.error().text();
  ASSERT_TRUE((*root)->set_value("RootValue", reg_dword(7)).ok());

  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string other_case = names[i];
    for (char& c : other_case) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    EXPECT_EQ(raw_at(other_case, "Index"), reg_dword(static_cast<std::uint32_t>(i))) << names[i];
  }
  EXPECT_EQ(raw_at("Software\\Other", "Index"), reg_dword(99));
  EXPECT_EQ(raw_at("", "RootValue"), reg_dword(7));
  EXPECT_EQ((*root)->value_names().value_or(kNoNames), std::vector<std::string>{"RootValue"});
  const std::vector<std::string> listed = {"%root",    ".hidden",   "a/b",        longest,
                                           "Software", "Tab\tName", "Tab%09Name", "Zeta",
                                           "_under",   "\u00c4rger"};
  EXPECT_EQ(top_level_names(), listed);
  // One file per top-level key, and one for the root's values.
  EXPECT_EQ(file_names(kTestHive).size(), listed.size() + 1);

  for (const std::string& too_long : {std::string(251, 'k'), std::string(84, '/')}) {
    auto created = registry().create_key(kTestHive, too_long + "\\Below");
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().code, 1016u);
    EXPECT_NE(created.error().text().find("name this long"), std::string::npos)
        << created.error().text();
  }
  EXPECT_EQ(top_level_names(), listed);

  for (const std::string& name : names) {
    ASSERT_TRUE(registry().delete_tree(kTestHive, name).ok()) << name;
    EXPECT_FALSE(key_exists(kTestHive, name)) << name;
  }
  EXPECT_EQ(top_level_names(), std::vector<std::string>{"Software"});
  EXPECT_EQ(file_names(kTestHive), (std::vector<std::string>{"%root.json", "software.json"}));
}

// A PC set up when each hive was one file keeps every key and value: the file is moved into the
// hive's folder on first use, once. A damaged one is reported and left as it was.
TEST_F(SimulatedHiveTest, ASingleFileHiveMovesIntoItsFolder) {
  put("Value", reg_sz(u"kept"));
  put_at("a/b", "Slash", reg_dword(1));
  auto root = registry().open_key(kTestHive, "", RegistryAccess::all);
  ASSERT_TRUE(root.ok()) << root.error().text();
  ASSERT_TRUE((*root)->set_value("RootValue", reg_dword(7)).ok());

  for (const auto hive : {platform::RegistryHive::local_machine, kTestHive}) {
    const std::vector<std::string> before = dump(hive);
    // The hive as one tree, in the single file it was kept in.
    Json tree = {{"values", Json::array()}, {"subkeys", Json::array()}};
    for (const auto& entry : std::filesystem::directory_iterator(hive_folder(hive))) {
      Json piece = Json::parse(testing::read_text(entry.path()));
      if (entry.path().filename() == "%root.json") {
        tree["values"] = piece["values"];
      } else {
        tree["subkeys"].push_back(std::move(piece));
      }
    }
    std::filesystem::remove_all(hive_folder(hive));
    const auto single_file = hive_folder(hive).string() + ".json";
    testing::write_text(single_file, write_json(tree, JsonLayout::compact).value_or(""));

    EXPECT_EQ(dump(hive), before);
    EXPECT_FALSE(std::filesystem::exists(single_file));
    EXPECT_EQ(file_names(hive).size(), tree["subkeys"].size() + (tree["values"].empty() ? 0 : 1));
    EXPECT_EQ(dump(hive), before);
  }

  std::filesystem::remove_all(hive_folder(kTestHive));
  const auto single_file = hive_folder(kTestHive).string() + ".json";
  testing::write_text(single_file, "{\"values\": 1}");
  auto read = read_registry_value(registry(), kTestHive, path(), "Value");
  ASSERT_FALSE(read.ok());
  EXPECT_NE(read.error().find("damaged"), std::string::npos) << read.error();
  EXPECT_FALSE(registry().create_key(kTestHive, path()).ok());
  EXPECT_EQ(testing::read_text(single_file), "{\"values\": 1}");
  EXPECT_FALSE(std::filesystem::exists(hive_folder(kTestHive)));
}
#endif

}  // namespace
}  // namespace zintrel
