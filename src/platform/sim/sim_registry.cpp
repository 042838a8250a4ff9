// The registry of the simulated PC: one state file per hive ("registry-hklm", "registry-hkcu"),
// shared by every process. An open key is only a path: each operation reads the hive afresh, so
// a key sees what other processes changed after it was opened, and each change is made under
// the hive's lock and replaces the file atomically. A key keeps the hive it last read, checked,
// and parses the file again only when its text changed.
//
// A hive is a tree of keys: {"values": [...], "subkeys": [{"name": ..., "values": [...],
// "subkeys": [...]}, ...]}, a value {"name": ..., "type": <number>, "data": "<hex bytes>"}.
// Names compare ignoring the case of A-Z only and keep the case they were first written in.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/error_messages.h"
#include "platform/registry.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_registry_form.h"
#include "platform/sim/state/sim_registry_hives.h"

namespace zintrel::platform {
namespace {
namespace fs = std::filesystem;

constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kInvalidParameter = 87;
constexpr std::uint32_t kBadPathname = 161;
constexpr std::uint32_t kRegistryCorrupt = 1015;
constexpr std::uint32_t kRegistryIoFailed = 1016;
constexpr std::uint32_t kKeyDeleted = 1018;

std::string_view state_name(RegistryHive hive) {
  return hive == RegistryHive::local_machine ? sim::kLocalMachineHiveState
                                             : sim::kCurrentUserHiveState;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

Json new_key(std::string_view name) {
  return Json{{"name", name}, {"values", Json::array()}, {"subkeys", Json::array()}};
}

bool is_hex(const std::string& text) {
  return text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

using sim::registry_form::hex;

std::vector<std::uint8_t> from_hex(const std::string& text) {
  const auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
  };
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(digit(text[i]) * 16 + digit(text[i + 1])));
  }
  return bytes;
}

// The whole tree is checked on every read, so that nothing below meets a surprise shape.
bool is_valid_key(const Json& key, bool is_root) {
  if (!key.is_object()) return false;
  if (!is_root) {
    const auto name = key.find("name");
    if (name == key.end() || !name->is_string()) return false;
  }
  const auto values = key.find("values");
  const auto subkeys = key.find("subkeys");
  if (values == key.end() || !values->is_array() || subkeys == key.end() || !subkeys->is_array()) {
    return false;
  }
  for (const Json& value : *values) {
    if (!value.is_object()) return false;
    const auto name = value.find("name");
    const auto type = value.find("type");
    const auto data = value.find("data");
    if (name == value.end() || !name->is_string() || type == value.end() ||
        !type->is_number_unsigned() || type->get<std::uint64_t>() > UINT32_MAX ||
        data == value.end() || !data->is_string() || !is_hex(data->get<std::string>())) {
      return false;
    }
  }
  return std::all_of(subkeys->begin(), subkeys->end(),
                     [](const Json& subkey) { return is_valid_key(subkey, false); });
}

SystemError damaged_hive(RegistryHive hive) {
  return make_system_error(kRegistryCorrupt, "the simulated PC's registry hive is damaged: " +
                                                 std::string(state_name(hive)));
}

// The simulated PC's own failures (a lock held too long, a file that cannot be written) have no
// Windows code of their own; they read as the registry's I/O failure with our text.
SystemError state_failure(const std::string& text) {
  return make_system_error(kRegistryIoFailed, text);
}

// Key path components; "" is the hive's root. A trailing backslash is allowed, as Windows
// allows it; an empty component elsewhere is not.
SysResult<std::vector<std::string>> split_path(std::string_view path) {
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  std::vector<std::string> parts;
  if (path.empty()) return parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find('\\', start);
    const std::string_view part =
        path.substr(start, end == std::string_view::npos ? path.npos : end - start);
    if (part.empty()) return Fail(windows_error(kBadPathname));
    parts.emplace_back(part);
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

Json* find_named(Json& entries, std::string_view name) {
  for (Json& entry : entries) {
    if (same_name(entry["name"].get_ref<const std::string&>(), name)) return &entry;
  }
  return nullptr;
}

Json* find_key(Json& hive, const std::vector<std::string>& parts) {
  Json* key = &hive;
  for (const std::string& part : parts) {
    key = find_named((*key)["subkeys"], part);
    if (key == nullptr) return nullptr;
  }
  return key;
}

// The hive as it is now, in `reading`; only a checked tree is ever held there.
SysResult<Json*> load_hive(const fs::path& root, RegistryHive hive, sim::StateReading& reading) {
  auto parsed = sim::reread_state(root, state_name(hive), reading);
  if (!parsed.ok()) return Fail(state_failure(parsed.error()));
  if (*parsed && !is_valid_key(reading.document, true)) {
    reading = {};
    return Fail(damaged_hive(hive));
  }
  return &reading.document;
}

// Runs `change` on the hive under its lock; a SystemError from `change` leaves the file as it
// was.
SysStatus change_hive(const fs::path& root, RegistryHive hive,
                      const std::function<SysStatus(Json&)>& change) {
  std::optional<SystemError> refused;
  auto updated = sim::update_state(root, state_name(hive), [&](Json& document) -> Status {
    if (!is_valid_key(document, true)) {
      refused = damaged_hive(hive);
      return Fail("refused");
    }
    if (auto changed = change(document); !changed.ok()) {
      refused = changed.error();
      return Fail("refused");
    }
    return Ok();
  });
  if (refused) return Fail(std::move(*refused));
  if (!updated.ok()) return Fail(state_failure(updated.error()));
  return {};
}

SysResult<fs::path> current_root() {
  auto root = sim::sim_root();
  if (!root.ok()) return Fail(state_failure(root.error()));
  return std::move(*root);
}

class SimRegistryKey final : public RegistryKey {
 public:
  SimRegistryKey(fs::path root, RegistryHive hive, std::vector<std::string> parts,
                 RegistryAccess access, sim::StateReading reading)
      : root_(std::move(root)),
        hive_(hive),
        parts_(std::move(parts)),
        access_(access),
        reading_(std::move(reading)) {}

  SysResult<RegistryData> query_value(std::string_view name) override {
    auto hive = load_hive(root_, hive_, reading_);
    if (!hive.ok()) return Fail(std::move(hive).error());
    Json* key = find_key(**hive, parts_);
    if (key == nullptr) return Fail(windows_error(kKeyDeleted));
    const Json* value = find_named((*key)["values"], name);
    if (value == nullptr) return Fail(windows_error(kFileNotFound));
    return RegistryData{(*value)["type"].get<std::uint32_t>(),
                        from_hex((*value)["data"].get<std::string>())};
  }

  SysStatus set_value(std::string_view name, const RegistryData& data) override {
    if (access_ == RegistryAccess::read) return Fail(windows_error(kAccessDenied));
    return change_key([&](Json& key) -> SysStatus {
      Json& values = key["values"];
      if (Json* value = find_named(values, name)) {
        (*value)["type"] = data.type;
        (*value)["data"] = hex(data.bytes);
      } else {
        values.push_back(Json{{"name", name}, {"type", data.type}, {"data", hex(data.bytes)}});
      }
      return {};
    });
  }

  SysStatus delete_value(std::string_view name) override {
    if (access_ == RegistryAccess::read) return Fail(windows_error(kAccessDenied));
    return change_key([&](Json& key) -> SysStatus {
      Json& values = key["values"];
      for (auto it = values.begin(); it != values.end(); ++it) {
        if (same_name((*it)["name"].get_ref<const std::string&>(), name)) {
          values.erase(it);
          return {};
        }
      }
      return Fail(windows_error(kFileNotFound));
    });
  }

  SysResult<std::vector<std::string>> value_names() override { return names_of("values"); }

  SysResult<std::vector<std::string>> subkey_names() override {
    // KEY_QUERY_VALUE | KEY_SET_VALUE does not include enumerating subkeys.
    if (access_ == RegistryAccess::query_and_set) return Fail(windows_error(kAccessDenied));
    return names_of("subkeys");
  }

 private:
  SysStatus change_key(const std::function<SysStatus(Json&)>& change) {
    return change_hive(root_, hive_, [&](Json& hive) -> SysStatus {
      Json* key = find_key(hive, parts_);
      if (key == nullptr) return Fail(windows_error(kKeyDeleted));
      return change(*key);
    });
  }

  SysResult<std::vector<std::string>> names_of(const char* list) {
    auto hive = load_hive(root_, hive_, reading_);
    if (!hive.ok()) return Fail(std::move(hive).error());
    Json* key = find_key(**hive, parts_);
    if (key == nullptr) return Fail(windows_error(kKeyDeleted));
    std::vector<std::string> names;
    for (const Json& entry : (*key)[list]) names.push_back(entry["name"].get<std::string>());
    return names;
  }

  fs::path root_;
  RegistryHive hive_;
  std::vector<std::string> parts_;
  RegistryAccess access_;
  sim::StateReading reading_;
};

class SimRegistry final : public Registry {
 public:
  SysResult<std::unique_ptr<RegistryKey>> open_key(RegistryHive hive, std::string_view path,
                                                   RegistryAccess access) override {
    auto root = current_root();
    if (!root.ok()) return Fail(std::move(root).error());
    auto parts = split_path(path);
    if (!parts.ok()) return Fail(std::move(parts).error());
    sim::StateReading reading;
    auto document = load_hive(*root, hive, reading);
    if (!document.ok()) return Fail(std::move(document).error());
    if (find_key(**document, *parts) == nullptr) return Fail(windows_error(kFileNotFound));
    return make_key(std::move(*root), hive, std::move(*parts), access, std::move(reading));
  }

  SysResult<std::unique_ptr<RegistryKey>> create_key(RegistryHive hive,
                                                     std::string_view path) override {
    auto root = current_root();
    if (!root.ok()) return Fail(std::move(root).error());
    auto parts = split_path(path);
    if (!parts.ok()) return Fail(std::move(parts).error());
    // Most calls find the key there already, and then nothing needs writing.
    sim::StateReading reading;
    auto document = load_hive(*root, hive, reading);
    if (!document.ok()) return Fail(std::move(document).error());
    if (find_key(**document, *parts) == nullptr) {
      auto created = change_hive(*root, hive, [&](Json& tree) -> SysStatus {
        Json* key = &tree;
        for (const std::string& part : *parts) {
          Json& subkeys = (*key)["subkeys"];
          Json* next = find_named(subkeys, part);
          if (next == nullptr) {
            subkeys.push_back(new_key(part));
            next = &subkeys.back();
          }
          key = next;
        }
        return {};
      });
      if (!created.ok()) return Fail(std::move(created).error());
    }
    return make_key(std::move(*root), hive, std::move(*parts), RegistryAccess::all,
                    std::move(reading));
  }

  SysStatus delete_tree(RegistryHive hive, std::string_view path) override {
    auto root = current_root();
    if (!root.ok()) return Fail(std::move(root).error());
    auto parts = split_path(path);
    if (!parts.ok()) return Fail(std::move(parts).error());
    // An empty path would empty the whole hive.
    if (parts->empty()) return Fail(windows_error(kInvalidParameter));
    const std::string last = parts->back();
    parts->pop_back();
    return change_hive(*root, hive, [&](Json& tree) -> SysStatus {
      Json* parent = find_key(tree, *parts);
      if (parent != nullptr) {
        Json& subkeys = (*parent)["subkeys"];
        for (auto it = subkeys.begin(); it != subkeys.end(); ++it) {
          if (same_name((*it)["name"].get_ref<const std::string&>(), last)) {
            subkeys.erase(it);
            return {};
          }
        }
      }
      return Fail(windows_error(kFileNotFound));
    });
  }

 private:
  static SysResult<std::unique_ptr<RegistryKey>> make_key(fs::path root, RegistryHive hive,
                                                          std::vector<std::string> parts,
                                                          RegistryAccess access,
                                                          sim::StateReading reading) {
    return std::unique_ptr<RegistryKey>(std::make_unique<SimRegistryKey>(
        std::move(root), hive, std::move(parts), access, std::move(reading)));
  }
};

}  // namespace

Registry& system_registry() {
  static SimRegistry registry;
  return registry;
}

}  // namespace zintrel::platform
