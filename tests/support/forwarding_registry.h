// A registry key that passes every call on to the key it wraps, for test decorators that
// change only the one or two calls their fault is about.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace zintrel::testing {

class ForwardingRegistryKey : public platform::RegistryKey {
 public:
  explicit ForwardingRegistryKey(std::unique_ptr<platform::RegistryKey> inner)
      : inner_(std::move(inner)) {}

  SysResult<platform::RegistryData> query_value(std::string_view name) override {
    return inner_->query_value(name);
  }
  SysStatus set_value(std::string_view name, const platform::RegistryData& data) override {
    return inner_->set_value(name, data);
  }
  SysStatus delete_value(std::string_view name) override { return inner_->delete_value(name); }
  SysResult<std::vector<std::string>> value_names() override { return inner_->value_names(); }
  SysResult<std::vector<std::string>> subkey_names() override { return inner_->subkey_names(); }
  SysResult<std::vector<SysResult<std::string>>> subkey_entries() override {
    return inner_->subkey_entries();
  }

 protected:
  platform::RegistryKey& inner() { return *inner_; }

 private:
  std::unique_ptr<platform::RegistryKey> inner_;
};

}  // namespace zintrel::testing
