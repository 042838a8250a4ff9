// A registry that stands in front of another and misbehaves as a test asks: an operation that
// fails, a write that does not stick, a delete that is ignored, or a value that changes or
// vanishes between the first and the second query made through one open key.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/registry.h"

namespace zintrel::testing {

struct RegistryFaults {
  // Each set error is what that operation answers instead of doing anything.
  std::optional<SystemError> open_key;
  std::optional<SystemError> create_key;
  std::optional<SystemError> query_value;
  std::optional<SystemError> set_value;
  std::optional<SystemError> delete_value;

  bool set_value_does_not_stick = false;  // reports success, changes nothing
  bool delete_value_ignored = false;      // reports success, changes nothing

  // Done to the real registry right after a key's first successful query of a value, so that
  // the second query through the same key finds the value changed or gone.
  std::optional<platform::RegistryData> replace_after_first_query;
  bool delete_after_first_query = false;
};

class FaultyRegistry final : public platform::Registry {
 public:
  FaultyRegistry(platform::Registry& inner, RegistryFaults faults)
      : inner_(inner), faults_(std::move(faults)) {}

  SysResult<std::unique_ptr<platform::RegistryKey>> open_key(
      platform::RegistryHive hive, std::string_view path,
      platform::RegistryAccess access) override {
    if (faults_.open_key) return Fail(*faults_.open_key);
    return wrap(inner_.open_key(hive, path, access), hive, path);
  }

  SysResult<std::unique_ptr<platform::RegistryKey>> create_key(platform::RegistryHive hive,
                                                               std::string_view path) override {
    if (faults_.create_key) return Fail(*faults_.create_key);
    return wrap(inner_.create_key(hive, path), hive, path);
  }

  SysStatus delete_tree(platform::RegistryHive hive, std::string_view path) override {
    return inner_.delete_tree(hive, path);
  }

 private:
  class Key final : public platform::RegistryKey {
   public:
    Key(FaultyRegistry& owner, std::unique_ptr<platform::RegistryKey> inner,
        platform::RegistryHive hive, std::string path)
        : owner_(owner), inner_(std::move(inner)), hive_(hive), path_(std::move(path)) {}

    SysResult<platform::RegistryData> query_value(std::string_view name) override {
      const RegistryFaults& faults = owner_.faults_;
      if (faults.query_value) return Fail(*faults.query_value);
      auto data = inner_->query_value(name);
      if (data.ok() && !queried_) {
        queried_ = true;
        interfere(name);
      }
      return data;
    }

    SysStatus set_value(std::string_view name, const platform::RegistryData& data) override {
      if (owner_.faults_.set_value) return Fail(*owner_.faults_.set_value);
      if (owner_.faults_.set_value_does_not_stick) return {};
      return inner_->set_value(name, data);
    }

    SysStatus delete_value(std::string_view name) override {
      if (owner_.faults_.delete_value) return Fail(*owner_.faults_.delete_value);
      if (owner_.faults_.delete_value_ignored) return {};
      return inner_->delete_value(name);
    }

    SysResult<std::vector<std::string>> value_names() override { return inner_->value_names(); }
    SysResult<std::vector<std::string>> subkey_names() override { return inner_->subkey_names(); }

   private:
    // Changes the value through a key of its own, as another process would.
    void interfere(std::string_view name) {
      const RegistryFaults& faults = owner_.faults_;
      if (!faults.replace_after_first_query && !faults.delete_after_first_query) return;
      auto other = owner_.inner_.create_key(hive_, path_);
      if (!other.ok()) return;
      if (faults.replace_after_first_query) {
        (void)(*other)->set_value(name, *faults.replace_after_first_query);
      } else {
        (void)(*other)->delete_value(name);
      }
    }

    FaultyRegistry& owner_;
    std::unique_ptr<platform::RegistryKey> inner_;
    platform::RegistryHive hive_;
    std::string path_;
    bool queried_ = false;
  };

  SysResult<std::unique_ptr<platform::RegistryKey>> wrap(
      SysResult<std::unique_ptr<platform::RegistryKey>> key, platform::RegistryHive hive,
      std::string_view path) {
    if (!key.ok()) return key;
    return std::unique_ptr<platform::RegistryKey>(
        std::make_unique<Key>(*this, std::move(*key), hive, std::string(path)));
  }

  platform::Registry& inner_;
  RegistryFaults faults_;
};

}  // namespace zintrel::testing
