/*
 * Tests the classic context menu tweak. Apply creates an empty shell override key under HKCU,
 * records a RegistryKeyCreated snapshot and restarts Explorer. Rollback deletes the whole key
 * tree, checks that it is gone, drops the snapshot and restarts Explorer again. ScriptedRegistry
 * wraps the system registry so that a test can make open, create or delete fail with a chosen
 * Windows error, make deletes quietly do nothing, or script what the created key answers on
 * read-back. Explorer is started without being waited for, so the fixture polls with eventually
 * before it compares the taskkill and explorer calls the simulated PC recorded.
 */
#include "special_tweaks/shell_override.h"

#include <gtest/gtest.h>

#include "platform/error_messages.h"
#include "rollback/rollback_store.h"
#include "service_tweaks/sim_services_support.h"
#include "special_tweaks/explorer_restart.h"
#include "support/forwarding_registry.h"
#include "tweaks/tweak_test_support.h"

namespace zintrel::testing {
namespace {

constexpr char kClassicMenuId[] = "classic_context_menu";
// The override's root key; the server subkey under it carries the default value whose empty text
// the tweak writes.
const std::string kRoot(kShellOverrideRoot);
const std::string kServer = kRoot + "\\InprocServer32";
// The arguments of one taskkill call joined by blanks, as tool_calls returns them; every restart
// is expected to send exactly this.
constexpr char kKill[] = "/f /im explorer.exe";

// The system's registry, with the faults a test asks for.
class ScriptedRegistry final : public platform::Registry {
 public:
  // When an error code is set, the matching call fails with that Windows error and never reaches
  // the system registry; code 5 shows up in messages as "Access is denied. (os error 5)".
  std::optional<std::uint32_t> open_error;
  std::optional<std::uint32_t> create_error;
  std::optional<std::uint32_t> delete_error;
  // Makes delete_tree report success while deleting nothing, so a later existence check still
  // finds the key.
  bool delete_ignored = false;
  // What the created key answers when its default value is read back.
  std::optional<SysResult<platform::RegistryData>> read_back;

  SysResult<std::unique_ptr<platform::RegistryKey>> open_key(
      platform::RegistryHive hive, std::string_view path,
      platform::RegistryAccess access) override {
    if (open_error) return Fail(platform::windows_error(*open_error));
    return inner().open_key(hive, path, access);
  }
  SysResult<std::unique_ptr<platform::RegistryKey>> create_key(platform::RegistryHive hive,
                                                               std::string_view path) override {
    if (create_error) return Fail(platform::windows_error(*create_error));
    auto key = inner().create_key(hive, path);
    // The key is wrapped only when the create succeeded and a read-back answer is scripted;
    // otherwise the real key passes through unchanged.
    if (!key.ok() || !read_back) return key;
    // The wrapper forwards writes, so the value is really stored and only its read-back is
    // scripted.
    return std::unique_ptr<platform::RegistryKey>(
        std::make_unique<Key>(std::move(*key), *read_back));
  }
  SysStatus delete_tree(platform::RegistryHive hive, std::string_view path) override {
    if (delete_error) return Fail(platform::windows_error(*delete_error));
    if (delete_ignored) return {};
    return inner().delete_tree(hive, path);
  }

 private:
  class Key final : public testing::ForwardingRegistryKey {
   public:
    Key(std::unique_ptr<platform::RegistryKey> inner, SysResult<platform::RegistryData> answer)
        : ForwardingRegistryKey(std::move(inner)), answer_(std::move(answer)) {}
    // Every value name gets the same scripted answer.
    SysResult<platform::RegistryData> query_value(std::string_view) override { return answer_; }

   private:
    SysResult<platform::RegistryData> answer_;
  };
  // Every call that is not failed or ignored above goes here.
  static platform::Registry& inner() { return platform::system_registry(); }
};

class ShellOverrideTest : public TweakTest {
 protected:
  // Every Explorer restart started has had its Explorer start, before the PC goes away.
  void TearDown() override {
    // Keeps a restart that is still starting Explorer from running past the end of the test.
    EXPECT_TRUE(eventually(every_restart_started_explorer));
    TweakTest::TearDown();
  }
  static bool every_restart_started_explorer() {
    // The counts match once every restart that ran taskkill has also started Explorer.
    return tool_calls("explorer").size() == tool_calls("taskkill").size();
  }
  static bool explorer_running() { return sim_state("explorer")["running"] == true; }
  // Waits until every Explorer restart has its Explorer running: a restart whose taskkill
  // meets the previous restart's Explorer not yet started would find none to end, and then
  // starts none.
  static void expect_restarts_settled() {
    EXPECT_TRUE(eventually(every_restart_started_explorer));
    EXPECT_TRUE(eventually(explorer_running));
  }
  // Explorer is started without being waited for: wait for the start to show.
  static void expect_explorer_started(std::size_t times) {
    EXPECT_TRUE(eventually([&] { return tool_calls("explorer").size() >= times; }));
    EXPECT_TRUE(eventually(explorer_running));
    // The poll only waits for at least `times` starts; these exact checks also catch an extra
    // start or an extra taskkill.
    EXPECT_EQ(tool_calls("explorer").size(), times);
    EXPECT_EQ(tool_calls("taskkill"), std::vector<std::string>(times, kKill));
  }
  static void expect_explorer_untouched() {
    EXPECT_TRUE(tool_calls("taskkill").empty());
    EXPECT_TRUE(tool_calls("explorer").empty());
  }
  // Writes a value the way another program would, so that tests can put keys where the tweak
  // expects to find them.
  static void create_value(const std::string& path, const std::string& name,
                           const platform::RegistryData& data) {
    auto key = registry().create_key(kHkcu, path);
    ASSERT_TRUE(key.ok()) << key.error().text();
    ASSERT_TRUE((*key)->set_value(name, data).ok());
  }
  static SnapshotEntry recorded() {
    // Only the creation of the root key is recorded, with no earlier values, because apply refuses
    // whenever the key already exists.
    return SnapshotEntry::RegistryKeyCreated{.hive = "HKCU", .path = kRoot};
  }
};

TEST_F(ShellOverrideTest, AppliesTheEmptyOverrideAndRollsItBack) {
  ASSERT_TRUE(apply_tweak_by_id(kClassicMenuId, store_path()).ok());
  // Two zero bytes are a single UTF-16 terminator: a REG_SZ holding empty text.
  EXPECT_EQ(raw({kHkcu, kServer, ""}), (platform::RegistryData{platform::kRegSz, {0, 0}}));
  auto root = registry().open_key(kHkcu, kRoot, platform::RegistryAccess::read);
  ASSERT_TRUE(root.ok());
  // The root holds only the server subkey and no values of its own.
  EXPECT_EQ((*root)->subkey_names().value(), std::vector<std::string>{"InprocServer32"});
  EXPECT_TRUE((*root)->value_names().value().empty());
  auto server = registry().open_key(kHkcu, kServer, platform::RegistryAccess::read);
  ASSERT_TRUE(server.ok());
  EXPECT_EQ((*server)->value_names().value(), std::vector<std::string>{""});
  EXPECT_EQ(snapshot(kClassicMenuId), recorded());
  // Apply restarts Explorer once; the rollback below brings the total to two restarts and two
  // taskkill calls.
  expect_explorer_started(1);

  ASSERT_TRUE(rollback_tweak_by_id(kClassicMenuId, store_path()).ok());
  EXPECT_FALSE(key_exists(kHkcu, kRoot));
  EXPECT_EQ(snapshot(kClassicMenuId), std::nullopt);
  expect_explorer_started(2);
}

TEST_F(ShellOverrideTest, ExistingOverrideIsLeftAloneWithItsText) {
  // An override counts as existing whether it sits in the server subkey or only in the root's
  // default value.
  for (const bool with_server : {true, false}) {
    SCOPED_TRACE(with_server);
    const std::string path = with_server ? kServer : kRoot;
    create_value(path, "", reg_sz(u"C:\\Tools\\menu.dll"));
    auto applied = apply_classic_context_menu(store_path());
    ASSERT_FALSE(applied.ok());
    EXPECT_EQ(applied.error(),
              "this key already exists on your system — Zintrel won't overwrite a shell override "
              "it didn't create");
    // The refusal comes before the rollback store file is even created.
    EXPECT_FALSE(std::filesystem::exists(store_path()));
    EXPECT_EQ(raw({kHkcu, path, ""}), reg_sz(u"C:\\Tools\\menu.dll"));
    EXPECT_EQ(key_exists(kHkcu, kServer), with_server);
    expect_explorer_untouched();
    // Clears the key so that the next round starts from an empty registry.
    ASSERT_TRUE(registry().delete_tree(kHkcu, kRoot).ok());
  }
}

TEST_F(ShellOverrideTest, AppliedTweakSucceedsWithoutTouchingAnything) {
  {
    auto locked = open_rollback_store(store_path());
    ASSERT_TRUE(locked.ok()) << locked.error();
    // A stored snapshot marks the tweak as applied, so apply returns ok without creating the key
    // or restarting Explorer.
    ASSERT_TRUE(save_snapshot(*locked, kClassicMenuId, recorded()).ok());
  }
  ASSERT_TRUE(apply_classic_context_menu(store_path()).ok());
  EXPECT_FALSE(key_exists(kHkcu, kRoot));
  expect_explorer_untouched();
}

TEST_F(ShellOverrideTest, UninspectableOverrideIsRefusedBeforeRecording) {
  ScriptedRegistry scripted;
  // The existence check cannot open the key, so apply refuses before any snapshot is saved.
  scripted.open_error = 5;
  auto applied = apply_classic_context_menu(scripted, store_path());
  ASSERT_FALSE(applied.ok());
  EXPECT_EQ(applied.error(),
            "could not inspect the shell override: Access is denied. (os error 5)");
  EXPECT_EQ(snapshot(kClassicMenuId), std::nullopt);
  expect_explorer_untouched();
}

// The snapshot is saved before the create, so a failed create leaves the tweak recorded; its
// rollback finds nothing to delete, still clears the snapshot and restarts Explorer once.
TEST_F(ShellOverrideTest, FailedCreateLeavesTheTweakAppliedAndItsRollbackClearsIt) {
  ScriptedRegistry scripted;
  scripted.create_error = 5;
  auto applied = apply_classic_context_menu(scripted, store_path());
  ASSERT_FALSE(applied.ok());
  EXPECT_EQ(applied.error(),
            "could not create the shell override key: Access is denied. (os error 5)");
  EXPECT_EQ(snapshot(kClassicMenuId), recorded());
  expect_explorer_untouched();

  ASSERT_TRUE(rollback_classic_context_menu(store_path(), kClassicMenuId).ok());
  EXPECT_EQ(snapshot(kClassicMenuId), std::nullopt);
  expect_explorer_started(1);
}

TEST_F(ShellOverrideTest, ReadBackAcceptsOnlyEmptyText) {
  struct Case {
    const char* name;
    SysResult<platform::RegistryData> answer;
    std::optional<std::string> error;  // nullopt: the apply succeeds
  };
  // An expandable string with one terminator, a multi-string with two, and a REG_SZ with no bytes
  // all count as empty text; a DWORD, non-empty text or a read error fails. The snapshot is kept
  // in every case, including the failures.
  const std::vector<Case> cases = {
      {"expandable", platform::RegistryData{platform::kRegExpandSz, {0, 0}}, std::nullopt},
      {"multi", platform::RegistryData{platform::kRegMultiSz, {0, 0, 0, 0}}, std::nullopt},
      {"no terminator", platform::RegistryData{platform::kRegSz, {}}, std::nullopt},
      {"dword", reg_dword(0),
       "The file type being saved or retrieved has been blocked. (os error 222)"},
      {"text", reg_sz(u"x"), "shell override could not be verified; the snapshot was retained"},
      {"read error", Fail(platform::windows_error(5)), "Access is denied. (os error 5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRegistry scripted;
    scripted.read_back = c.answer;
    auto applied = apply_classic_context_menu(scripted, store_path());
    // Turns the result into an optional error so that success and failure are compared in one
    // check.
    EXPECT_EQ(applied.ok() ? std::nullopt : std::optional<std::string>(applied.error()), c.error);
    EXPECT_EQ(snapshot(kClassicMenuId), recorded());
    // Waits before the rollback and again before the next case, so that no restart's taskkill runs
    // while an earlier Explorer start is still pending.
    expect_restarts_settled();
    ASSERT_TRUE(rollback_classic_context_menu(store_path(), kClassicMenuId).ok());
    expect_restarts_settled();
  }
}

TEST_F(ShellOverrideTest, RollbackRemovesWhateverIsThereOrIsNot) {
  ASSERT_TRUE(apply_classic_context_menu(store_path()).ok());
  expect_restarts_settled();
  // Subkeys and values added by someone else are deleted with the tree, so rollback still leaves
  // no key behind.
  create_value(kRoot + "\\Added\\Deeper", "Other", reg_dword(1));
  create_value(kRoot, "Added", reg_sz(u"by someone else"));
  ASSERT_TRUE(rollback_classic_context_menu(store_path(), kClassicMenuId).ok());
  EXPECT_FALSE(key_exists(kHkcu, kRoot));
  expect_restarts_settled();

  ASSERT_TRUE(apply_classic_context_menu(store_path()).ok());
  expect_restarts_settled();
  // The key is already gone; rollback still succeeds and drops the snapshot.
  ASSERT_TRUE(registry().delete_tree(kHkcu, kRoot).ok());  // removed by somebody else
  ASSERT_TRUE(rollback_classic_context_menu(store_path(), kClassicMenuId).ok());
  EXPECT_EQ(snapshot(kClassicMenuId), std::nullopt);
}

// Each failed rollback keeps the snapshot and does not restart Explorer: the single taskkill is
// the one from apply, and the key stays.
TEST_F(ShellOverrideTest, FailedRemovalKeepsTheSnapshotAndExplorer) {
  ASSERT_TRUE(apply_classic_context_menu(store_path()).ok());
  expect_explorer_started(1);
  struct Case {
    const char* name;
    std::optional<std::uint32_t> delete_error;
    std::optional<std::uint32_t> open_error;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"delete refused", 5, std::nullopt,
       "could not remove the shell override: Access is denied. (os error 5)"},
      {"delete ignored", std::nullopt, std::nullopt,
       "the shell override still exists; the snapshot was retained"},
      {"check refused", std::nullopt, 5,
       "could not verify removal of the shell override: Access is denied. (os error 5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRegistry scripted;
    scripted.delete_error = c.delete_error;
    // Deletes are ignored whenever no delete error is set, so in the "check refused" case the key
    // survives and it is the existence check's open that fails.
    scripted.delete_ignored = !c.delete_error;
    scripted.open_error = c.open_error;
    auto rolled_back = rollback_classic_context_menu(scripted, store_path(), kClassicMenuId);
    ASSERT_FALSE(rolled_back.ok());
    EXPECT_EQ(rolled_back.error(), c.error);
    EXPECT_EQ(snapshot(kClassicMenuId), recorded());
  }
  EXPECT_EQ(tool_calls("taskkill").size(), 1u);
  EXPECT_TRUE(key_exists(kHkcu, kRoot));
}

TEST_F(ShellOverrideTest, RestartStartsExplorerWhenNoneRuns) {
  // With no Explorer running, the restart still runs taskkill once and then starts Explorer.
  change_sim_state("explorer", [](Json& explorer) { explorer["running"] = false; });
  restart_explorer();
  expect_explorer_started(1);
}

}  // namespace
}  // namespace zintrel::testing
