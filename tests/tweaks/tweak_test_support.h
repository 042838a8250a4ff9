// What the tweak engine suites share: a fixture with a data folder of its own (store and audit
// log), on Linux a fresh simulated PC, and on Windows a registry left exactly as the test found
// it; raw value helpers; a registry that misbehaves for one value name; a stand-in launcher.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audit/audit_log.h"
#include "catalog/registry_group_table.h"
#include "catalog/registry_tweak_table.h"
#include "common/json.h"
#include "common/utf.h"
#include "common/version.h"
#include "elevation/launch_elevated.h"
#include "platform/registry.h"
#include "registry/registry_access.h"
#include "registry/registry_test_support.h"
#include "rollback/rollback_store.h"
#include "rollback/snapshot_test_support.h"
#include "support/fake_app.h"
#include "support/forwarding_registry.h"
#include "support/test_support.h"
#include "tweaks/tweak_engine.h"

namespace zintrel {

namespace testing {

constexpr platform::RegistryHive kHklm = platform::RegistryHive::local_machine;
constexpr platform::RegistryHive kHkcu = platform::RegistryHive::current_user;

inline platform::RegistryData reg_binary() { return {platform::kRegBinary, {1, 2, 3}}; }

// One registry value, as a test names it.
struct Target {
  platform::RegistryHive hive;
  std::string path;
  std::string name;
};

// Values several suites watch.
inline const Target kDarkMode{kHkcu,
                              "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                              "AppsUseLightTheme"};
inline const Target kPrioritySeparation{
    kHklm, "SYSTEM\\CurrentControlSet\\Control\\PriorityControl", "Win32PrioritySeparation"};
inline const Target kGameDvr{kHkcu, "System\\GameConfigStore", "GameDVR_Enabled"};

// Every value the registry-table row or registry-group tweak `id` changes.
inline std::vector<Target> targets_of(std::string_view id) {
  if (const RegistryTweak* row = find_registry_tweak(id)) {
    return {{row->hive, std::string(row->key_path), std::string(row->value_name)}};
  }
  std::vector<Target> targets;
  if (const RegistryGroupTweak* group = find_registry_group_tweak(id)) {
    for (const RegistryGroupValue& value : group->values) {
      targets.push_back({group->hive, std::string(group->key_path), std::string(value.name)});
    }
  }
  return targets;
}

// A registry in front of the system's whose writes of one value name fail, or report success
// and change nothing.
class ValueFaultRegistry final : public platform::Registry {
 public:
  enum class Fault { write_fails, write_does_not_stick };

  ValueFaultRegistry(std::string name, Fault fault) : name_(std::move(name)), fault_(fault) {}

  SysResult<std::unique_ptr<platform::RegistryKey>> open_key(
      platform::RegistryHive hive, std::string_view path,
      platform::RegistryAccess access) override {
    return wrap(inner().open_key(hive, path, access));
  }
  SysResult<std::unique_ptr<platform::RegistryKey>> create_key(platform::RegistryHive hive,
                                                               std::string_view path) override {
    return wrap(inner().create_key(hive, path));
  }
  SysStatus delete_tree(platform::RegistryHive hive, std::string_view path) override {
    return inner().delete_tree(hive, path);
  }

 private:
  class Key final : public testing::ForwardingRegistryKey {
   public:
    Key(const ValueFaultRegistry& owner, std::unique_ptr<platform::RegistryKey> inner)
        : ForwardingRegistryKey(std::move(inner)), owner_(owner) {}

    SysStatus set_value(std::string_view name, const platform::RegistryData& data) override {
      if (name == owner_.name_) {
        if (owner_.fault_ == Fault::write_does_not_stick) return {};
        return Fail(make_system_error(5, "Access is denied."));
      }
      return ForwardingRegistryKey::set_value(name, data);
    }

   private:
    const ValueFaultRegistry& owner_;
  };

  static platform::Registry& inner() { return platform::system_registry(); }

  SysResult<std::unique_ptr<platform::RegistryKey>> wrap(
      SysResult<std::unique_ptr<platform::RegistryKey>> key) const {
    if (!key.ok()) return key;
    return std::unique_ptr<platform::RegistryKey>(std::make_unique<Key>(*this, std::move(*key)));
  }

  std::string name_;
  Fault fault_;
};

// Stands in for launch_elevated_action: records each launch and answers `answer`, or, with
// `work`, does what the elevated instance would do with the payload and answers its outcome.
struct FakeLauncher {
  std::vector<ElevatedAction> launches;
  Status answer = Ok();
  std::function<Status(const ElevatedAction&)> work;

  // Each launch as "<flag> <payload>".
  std::vector<std::string> calls() const {
    std::vector<std::string> texts;
    for (const ElevatedAction& action : launches) {
      texts.push_back(action.flag + " " + action.payload);
    }
    return texts;
  }

  // Borrows this launcher for as long as the result is used.
  ElevationAccess elevation(bool elevated) {
    return {.is_elevated = [elevated] { return elevated; },
            .launch = [this](const ElevatedAction& action) -> Status {
              launches.push_back(action);
              return work ? work(action) : answer;
            }};
  }
};

inline std::vector<std::string> split_ids(const std::string& payload) {
  std::vector<std::string> ids;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = payload.find(',', start);
    ids.push_back(payload.substr(start, comma - start));
    if (comma == std::string::npos) return ids;
    start = comma + 1;
  }
}

// Each test has a data folder of its own (APPDATA points at its parent, so the audit log lands
// beside the store) and, on Linux, a simulated PC of its own. Values a test changes through
// `put` or `preserve` are put back as found when it ends, and keys it created are removed, so
// that a run against a real registry leaves it as it was.
class TweakTest : public ::testing::Test {
 protected:
  void TearDown() override { restore_preserved(); }

  std::filesystem::path data_dir() const { return dir_.path() / "Roaming" / kBundleIdentifier; }
  std::filesystem::path store_path() const { return data_dir() / kRollbackStoreFileName; }
  FakeApp& app() { return app_; }

  static platform::Registry& registry() { return platform::system_registry(); }

  // Remembers the values of the tweak's targets, to be put back when the test ends.
  void preserve(std::string_view id) {
    for (const Target& target : targets_of(id)) preserve(target);
  }
  void preserve(const Target& target) {
    for (const Saved& saved : saved_) {
      if (saved.target.hive == target.hive && saved.target.path == target.path &&
          saved.target.name == target.name) {
        return;
      }
    }
    saved_.push_back({target, raw(target), first_missing_key(target)});
  }

  // Sets the value's raw data, or with nullopt deletes it, after remembering it.
  void put(const Target& target, const std::optional<platform::RegistryData>& data) {
    preserve(target);
    if (data) {
      auto key = registry().create_key(target.hive, target.path);
      ASSERT_TRUE(key.ok()) << key.error().text();
      auto set = (*key)->set_value(target.name, *data);
      ASSERT_TRUE(set.ok()) << set.error().text();
    } else {
      auto key = registry().open_key(target.hive, target.path, platform::RegistryAccess::all);
      if (!key.ok()) return;
      auto deleted = (*key)->delete_value(target.name);
      ASSERT_TRUE(deleted.ok() || deleted.error().is_not_found()) << deleted.error().text();
    }
  }

  // The raw value, or nullopt when it or its key is missing.
  static std::optional<platform::RegistryData> raw(const Target& target) {
    auto key = registry().open_key(target.hive, target.path, platform::RegistryAccess::read);
    if (!key.ok()) {
      EXPECT_TRUE(key.error().is_not_found()) << key.error().text();
      return std::nullopt;
    }
    auto data = (*key)->query_value(target.name);
    if (!data.ok()) {
      EXPECT_TRUE(data.error().is_not_found()) << data.error().text();
      return std::nullopt;
    }
    return *data;
  }

  static bool key_exists(platform::RegistryHive hive, const std::string& path) {
    return registry().open_key(hive, path, platform::RegistryAccess::read).ok();
  }

  std::optional<SnapshotEntry> snapshot(std::string_view id) const {
    auto locked = open_rollback_store(store_path());
    EXPECT_TRUE(locked.ok()) << locked.error();
    if (!locked.ok()) return std::nullopt;
    return get_snapshot(*locked, id);
  }

  std::string store_bytes() const { return read_text(store_path()); }

  // The audit log, oldest first, each entry as "<action> <target> ok" or
  // "<action> <target> failed: <detail>".
  std::vector<std::string> audit_log() const {
    std::vector<std::string> lines;
    for (const AuditEntry& entry : read_audit_log(data_dir(), 1000)) {
      std::string line = entry.action + " " + entry.target;
      line += entry.success ? " ok" : " failed: " + entry.detail.value_or("<no detail>");
      if (entry.success && entry.detail) line += " (detail: " + *entry.detail + ")";
      lines.push_back(std::move(line));
    }
    std::reverse(lines.begin(), lines.end());
    return lines;
  }

 private:
  struct Saved {
    Target target;
    std::optional<platform::RegistryData> data;
    std::optional<std::string> created_key;  // the topmost key on the way that was missing
  };

  static std::optional<std::string> first_missing_key(const Target& target) {
    std::size_t end = 0;
    while (end != std::string::npos) {
      end = target.path.find('\\', end + 1);
      const std::string prefix = target.path.substr(0, end);
      if (!key_exists(target.hive, prefix)) return prefix;
    }
    return std::nullopt;
  }

  void restore_preserved() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      const Target& target = it->target;
      if (it->data) {
        auto key = registry().create_key(target.hive, target.path);
        if (key.ok()) (void)(*key)->set_value(target.name, *it->data);
      } else if (auto key =
                     registry().open_key(target.hive, target.path, platform::RegistryAccess::all);
                 key.ok()) {
        (void)(*key)->delete_value(target.name);
      }
    }
    for (const Saved& saved : saved_) {
      if (saved.created_key) (void)registry().delete_tree(saved.target.hive, *saved.created_key);
    }
    for (const Saved& saved : saved_) {
      EXPECT_EQ(raw(saved.target), saved.data) << "not left as found: " << saved.target.name;
    }
  }

  TempDir dir_;
  ScopedEnv appdata_{"APPDATA", path_to_utf8(dir_.path() / "Roaming")};
#ifndef _WIN32
  ScopedEnv sim_root_{"ZINTREL_SIM_ROOT", path_to_utf8(dir_.path() / "pc")};
#endif
  FakeApp app_{data_dir()};
  std::vector<Saved> saved_;
};

}  // namespace testing
}  // namespace zintrel
