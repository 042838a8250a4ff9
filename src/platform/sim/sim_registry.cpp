// The registry of the simulated PC: two hives ("registry-hklm", "registry-hkcu"), each kept as one
// state file per top-level key (sim_registry_hives.h) and shared by every process. An open key is
// only a path: each operation reads the file of its top-level key afresh, so a key sees what other
// processes changed after it was opened, and each change is made under the hive's one lock and
// replaces only the file it touches, atomically. A key keeps the file it last read, checked, and
// parses it again only when its text changed.
//
// A hive is a tree of keys: {"values": [...], "subkeys": [{"name": ..., "values": [...],
// "subkeys": [...]}, ...]}, a value {"name": ..., "type": <number>, "data": "<hex bytes>"}; the
// root's values lie in a file of their own, and its subkeys are the files of the folder. Names
// compare ignoring the case of A-Z only and keep the case they were first written in.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/hex.h"
#include "common/text.h"
#include "platform/error_messages.h"
#include "platform/registry.h"
#include "platform/sim/sim_error_codes.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_registry_form.h"
#include "platform/sim/state/sim_registry_hives.h"

namespace zintrel::platform {
namespace {

using sim_error::kAccessDenied;
using sim_error::kBadPathname;
using sim_error::kFileNotFound;
using sim_error::kInvalidParameter;
using sim_error::kKeyDeleted;
using sim_error::kRegistryCorrupt;
using sim_error::kRegistryIoFailed;
namespace fs = std::filesystem;

std::string_view state_name(RegistryHive hive) {
  return hive == RegistryHive::local_machine ? sim::kLocalMachineHiveState
                                             : sim::kCurrentUserHiveState;
}

Json new_key(std::string_view name) {
  return Json{{"name", name}, {"values", Json::array()}, {"subkeys", Json::array()}};
}

bool is_hex(const std::string& text) {
  return text.size() % 2 == 0 &&
         std::all_of(text.begin(), text.end(), [](char c) { return hex_digit_value(c) >= 0; });
}

// The bytes of a text that is_hex accepted.
std::vector<std::uint8_t> from_hex(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes.push_back(
        static_cast<std::uint8_t>(hex_digit_value(text[i]) * 16 + hex_digit_value(text[i + 1])));
  }
  return bytes;
}

// A file's whole tree is checked when it is read, so that nothing below meets a surprise shape.
bool has_valid_values(const Json& key) {
  const auto values = key.find("values");
  if (values == key.end() || !values->is_array()) return false;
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
  return true;
}

bool is_valid_key(const Json& key, bool is_root) {
  if (!key.is_object()) return false;
  if (!is_root) {
    const auto name = key.find("name");
    if (name == key.end() || !name->is_string()) return false;
  }
  const auto subkeys = key.find("subkeys");
  if (!has_valid_values(key) || subkeys == key.end() || !subkeys->is_array()) return false;
  return std::all_of(subkeys->begin(), subkeys->end(),
                     [](const Json& subkey) { return is_valid_key(subkey, false); });
}

// The root's file holds only its values; a top-level key's file holds the key, whose name must
// lead to that file.
bool is_valid_piece(const Json& document, std::string_view file) {
  if (file == sim::kHiveRootFile) return document.is_object() && has_valid_values(document);
  if (!is_valid_key(document, false)) return false;
  auto own_file = sim::top_level_key_file(document["name"].get_ref<const std::string&>());
  return own_file.ok() && *own_file == file;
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

template <typename J>
J* find_named(J& entries, std::string_view name) {
  for (J& entry : entries) {
    if (equals_ignoring_ascii_case(entry["name"].template get_ref<const std::string&>(), name)) {
      return &entry;
    }
  }
  return nullptr;
}

// The key at `parts` within the file of its top-level key (or the root's file, for no parts).
template <typename J>
J* find_in_piece(J& piece, const std::vector<std::string>& parts) {
  J* key = &piece;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    key = find_named((*key)["subkeys"], parts[i]);
    if (key == nullptr) return nullptr;
  }
  return key;
}

// The file a key lies in: its top-level key's, or the root's.
SysResult<std::string> piece_of(const std::vector<std::string>& parts) {
  if (parts.empty()) return std::string(sim::kHiveRootFile);
  auto file = sim::top_level_key_file(parts.front());
  if (!file.ok()) return Fail(state_failure(file.error()));
  return std::move(*file);
}

// A PC set up before the hives were kept in pieces holds each hive in one file; its first use
// moves it into pieces. Gives true when the hive's files may have changed.
SysResult<bool> move_single_file_hive(const fs::path& root, RegistryHive hive) {
  std::optional<SystemError> refused;
  auto moved = sim::move_state_into_pieces(
      root, state_name(hive), [&](const Json& tree) -> Result<std::vector<sim::StatePiece>> {
        if (!is_valid_key(tree, true)) {
          refused = damaged_hive(hive);
          return Fail("refused");
        }
        return sim::split_registry_hive(tree);
      });
  if (refused) return Fail(std::move(*refused));
  if (!moved.ok()) return Fail(state_failure(moved.error()));
  return *moved;
}

// The file `file` of the hive as it is now, in `reading`: null when it is missing, else a checked
// document (only a checked one is ever held there).
SysResult<const Json*> load_piece(const fs::path& root, RegistryHive hive, std::string_view file,
                                  sim::StateReading& reading) {
  for (bool moved = false;;) {
    auto parsed = sim::reread_state_piece(root, state_name(hive), file, reading);
    if (!parsed.ok()) return Fail(state_failure(parsed.error()));
    if (reading.held) {
      if (*parsed && !is_valid_piece(reading.document, file)) {
        reading = {};
        return Fail(damaged_hive(hive));
      }
      return &reading.document;
    }
    if (moved) return nullptr;
    auto moving = move_single_file_hive(root, hive);
    if (!moving.ok()) return Fail(std::move(moving).error());
    if (!*moving) return nullptr;
    moved = true;
  }
}

// The key at `parts` as the hive is now, or null when it is not there. The root is always there,
// with no values until its file is written.
SysResult<const Json*> load_key(const fs::path& root, RegistryHive hive, std::string_view file,
                                const std::vector<std::string>& parts, sim::StateReading& reading) {
  static const Json kRootWithoutValues = Json{{"values", Json::array()}};
  auto piece = load_piece(root, hive, file, reading);
  if (!piece.ok()) return Fail(std::move(piece).error());
  if (*piece == nullptr) return parts.empty() ? &kRootWithoutValues : nullptr;
  return find_in_piece(**piece, parts);
}

// Runs `change` on the file `file` of the hive under the hive's lock: it gets the file's checked
// document, nullopt for a missing file, and a document left nullopt removes the file. A
// SystemError from `change` leaves the file as it was.
SysStatus change_piece(const fs::path& root, RegistryHive hive, std::string_view file,
                       const std::function<SysStatus(std::optional<Json>&)>& change) {
  if (auto moved = move_single_file_hive(root, hive); !moved.ok()) {
    return Fail(std::move(moved).error());
  }
  std::optional<SystemError> refused;
  auto updated = sim::update_state_piece(root, state_name(hive), file,
                                         [&](std::optional<Json>& document) -> Status {
                                           if (document && !is_valid_piece(*document, file)) {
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

// The hive's top-level keys, ordered as Windows enumerates them: by name, ignoring case (Windows
// compares names in upper case, which places "_" after the letters).
SysResult<std::vector<std::string>> top_level_names(const fs::path& root, RegistryHive hive) {
  if (auto moved = move_single_file_hive(root, hive); !moved.ok()) {
    return Fail(std::move(moved).error());
  }
  auto files = sim::state_piece_files(root, state_name(hive));
  if (!files.ok()) return Fail(state_failure(files.error()));
  std::vector<std::string> names;
  for (const std::string& file : *files) {
    if (file == sim::kHiveRootFile) continue;
    sim::StateReading reading;
    auto key = load_piece(root, hive, file, reading);
    if (!key.ok()) return Fail(std::move(key).error());
    // A key deleted since the folder was listed is no longer there.
    if (*key != nullptr) names.push_back((**key)["name"].get<std::string>());
  }
  const auto upper = [](char c) {
    return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return upper(x) < upper(y); });
  });
  return names;
}

SysResult<fs::path> current_root() {
  auto root = sim::sim_root();
  if (!root.ok()) return Fail(state_failure(root.error()));
  return std::move(*root);
}

class SimRegistryKey final : public RegistryKey {
 public:
  SimRegistryKey(fs::path root, RegistryHive hive, std::vector<std::string> parts, std::string file,
                 RegistryAccess access, sim::StateReading reading)
      : root_(std::move(root)),
        hive_(hive),
        parts_(std::move(parts)),
        file_(std::move(file)),
        access_(access),
        reading_(std::move(reading)) {}

  SysResult<RegistryData> query_value(std::string_view name) override {
    auto key = current_key();
    if (!key.ok()) return Fail(std::move(key).error());
    const Json* value = find_named((**key)["values"], name);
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
        (*value)["data"] = bytes_to_hex(data.bytes, HexCase::lower);
      } else {
        values.push_back(Json{{"name", name},
                              {"type", data.type},
                              {"data", bytes_to_hex(data.bytes, HexCase::lower)}});
      }
      return {};
    });
  }

  SysStatus delete_value(std::string_view name) override {
    if (access_ == RegistryAccess::read) return Fail(windows_error(kAccessDenied));
    return change_key([&](Json& key) -> SysStatus {
      Json& values = key["values"];
      for (auto it = values.begin(); it != values.end(); ++it) {
        if (equals_ignoring_ascii_case((*it)["name"].get_ref<const std::string&>(), name)) {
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
    if (parts_.empty()) return top_level_names(root_, hive_);
    return names_of("subkeys");
  }

 private:
  SysResult<const Json*> current_key() {
    auto key = load_key(root_, hive_, file_, parts_, reading_);
    if (!key.ok()) return Fail(std::move(key).error());
    if (*key == nullptr) return Fail(windows_error(kKeyDeleted));
    return *key;
  }

  SysStatus change_key(const std::function<SysStatus(Json&)>& change) {
    return change_piece(root_, hive_, file_, [&](std::optional<Json>& piece) -> SysStatus {
      if (!piece && parts_.empty()) piece = Json{{"values", Json::array()}};
      Json* key = piece ? find_in_piece(*piece, parts_) : nullptr;
      if (key == nullptr) return Fail(windows_error(kKeyDeleted));
      return change(*key);
    });
  }

  SysResult<std::vector<std::string>> names_of(const char* list) {
    auto key = current_key();
    if (!key.ok()) return Fail(std::move(key).error());
    std::vector<std::string> names;
    for (const Json& entry : (**key)[list]) names.push_back(entry["name"].get<std::string>());
    return names;
  }

  fs::path root_;
  RegistryHive hive_;
  std::vector<std::string> parts_;
  std::string file_;
  RegistryAccess access_;
  sim::StateReading reading_;
};

// A key's place: the PC's root, the key's path components and the file it lies in.
struct KeyPlace {
  fs::path root;
  std::vector<std::string> parts;
  std::string file;
};

SysResult<KeyPlace> place_of(std::string_view path) {
  auto root = current_root();
  if (!root.ok()) return Fail(std::move(root).error());
  auto parts = split_path(path);
  if (!parts.ok()) return Fail(std::move(parts).error());
  auto file = piece_of(*parts);
  if (!file.ok()) return Fail(std::move(file).error());
  return KeyPlace{std::move(*root), std::move(*parts), std::move(*file)};
}

class SimRegistry final : public Registry {
 public:
  SysResult<std::unique_ptr<RegistryKey>> open_key(RegistryHive hive, std::string_view path,
                                                   RegistryAccess access) override {
    auto place = place_of(path);
    if (!place.ok()) return Fail(std::move(place).error());
    sim::StateReading reading;
    auto key = load_key(place->root, hive, place->file, place->parts, reading);
    if (!key.ok()) return Fail(std::move(key).error());
    if (*key == nullptr) return Fail(windows_error(kFileNotFound));
    return make_key(std::move(*place), hive, access, std::move(reading));
  }

  SysResult<std::unique_ptr<RegistryKey>> create_key(RegistryHive hive,
                                                     std::string_view path) override {
    auto place = place_of(path);
    if (!place.ok()) return Fail(std::move(place).error());
    // Most calls find the key there already, and then nothing needs writing.
    sim::StateReading reading;
    auto key = load_key(place->root, hive, place->file, place->parts, reading);
    if (!key.ok()) return Fail(std::move(key).error());
    if (*key == nullptr) {
      const std::vector<std::string>& parts = place->parts;
      auto created = change_piece(place->root, hive, place->file,
                                  [&](std::optional<Json>& piece) -> SysStatus {
                                    if (!piece) piece = new_key(parts.front());
                                    Json* at = &*piece;
                                    for (std::size_t i = 1; i < parts.size(); ++i) {
                                      Json& subkeys = (*at)["subkeys"];
                                      Json* next = find_named(subkeys, parts[i]);
                                      if (next == nullptr) {
                                        subkeys.push_back(new_key(parts[i]));
                                        next = &subkeys.back();
                                      }
                                      at = next;
                                    }
                                    return {};
                                  });
      if (!created.ok()) return Fail(std::move(created).error());
    }
    return make_key(std::move(*place), hive, RegistryAccess::all, std::move(reading));
  }

  SysStatus delete_tree(RegistryHive hive, std::string_view path) override {
    auto place = place_of(path);
    if (!place.ok()) return Fail(std::move(place).error());
    // An empty path would empty the whole hive.
    if (place->parts.empty()) return Fail(windows_error(kInvalidParameter));
    const std::string last = place->parts.back();
    const bool top_level = place->parts.size() == 1;
    std::vector<std::string> parent_parts = std::move(place->parts);
    parent_parts.pop_back();
    return change_piece(
        place->root, hive, place->file, [&](std::optional<Json>& piece) -> SysStatus {
          if (!piece) return Fail(windows_error(kFileNotFound));
          // A top-level key takes its file with it.
          if (top_level) {
            piece.reset();
            return {};
          }
          if (Json* parent = find_in_piece(*piece, parent_parts)) {
            Json& subkeys = (*parent)["subkeys"];
            for (auto it = subkeys.begin(); it != subkeys.end(); ++it) {
              if (equals_ignoring_ascii_case((*it)["name"].get_ref<const std::string&>(), last)) {
                subkeys.erase(it);
                return {};
              }
            }
          }
          return Fail(windows_error(kFileNotFound));
        });
  }

 private:
  static SysResult<std::unique_ptr<RegistryKey>> make_key(KeyPlace place, RegistryHive hive,
                                                          RegistryAccess access,
                                                          sim::StateReading reading) {
    return std::unique_ptr<RegistryKey>(
        std::make_unique<SimRegistryKey>(std::move(place.root), hive, std::move(place.parts),
                                         std::move(place.file), access, std::move(reading)));
  }
};

}  // namespace

Registry& system_registry() {
  static SimRegistry registry;
  return registry;
}

}  // namespace zintrel::platform
