// A registry held in memory: values put by the test, read-only to the code under test, and a
// count of the keys opened, so that a test can tell what was read and what was not.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "platform/registry.h"

namespace zintrel::testing {

class MapRegistry final : public platform::Registry {
 public:
  void put(platform::RegistryHive hive, std::string path, std::string name,
           platform::RegistryData data) {
    keys_[{hive, std::move(path)}][std::move(name)] = std::move(data);
  }
  // A key that exists without values.
  void put_key(platform::RegistryHive hive, std::string path) { keys_[{hive, std::move(path)}]; }

  int opened() const { return opened_; }

  SysResult<std::unique_ptr<platform::RegistryKey>> open_key(platform::RegistryHive hive,
                                                             std::string_view path,
                                                             platform::RegistryAccess) override {
    ++opened_;
    const auto key = keys_.find({hive, std::string(path)});
    if (key == keys_.end()) return Fail(make_system_error(2, "not found"));
    return std::unique_ptr<platform::RegistryKey>(std::make_unique<Key>(key->second));
  }
  SysResult<std::unique_ptr<platform::RegistryKey>> create_key(platform::RegistryHive,
                                                               std::string_view) override {
    return Fail(make_system_error(5, "read-only"));
  }
  SysStatus delete_tree(platform::RegistryHive, std::string_view) override {
    return Fail(make_system_error(5, "read-only"));
  }

 private:
  using Values = std::map<std::string, platform::RegistryData, std::less<>>;

  class Key final : public platform::RegistryKey {
   public:
    explicit Key(const Values& values) : values_(values) {}
    SysResult<platform::RegistryData> query_value(std::string_view name) override {
      const auto value = values_.find(name);
      if (value == values_.end()) return Fail(make_system_error(2, "not found"));
      return value->second;
    }
    SysStatus set_value(std::string_view, const platform::RegistryData&) override {
      return Fail(make_system_error(5, "read-only"));
    }
    SysStatus delete_value(std::string_view) override {
      return Fail(make_system_error(5, "read-only"));
    }
    SysResult<std::vector<std::string>> value_names() override {
      return Fail(make_system_error(5, "read-only"));
    }
    SysResult<std::vector<std::string>> subkey_names() override {
      return Fail(make_system_error(5, "read-only"));
    }

   private:
    const Values& values_;
  };

  std::map<std::pair<platform::RegistryHive, std::string>, Values> keys_;
  int opened_ = 0;
};

}  // namespace zintrel::testing
