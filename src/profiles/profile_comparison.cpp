#include "profiles/profile_comparison.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include "common/json.h"
#include "common/unicode_props.h"
#include "platform/files.h"
#include "profiles/profile_files.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kRequestName = "struct ComparisonRequest";

JsonResult<ComparisonRequest> read_request_array(const JsonValue& value) {
  const std::vector<JsonValue>& items = value.items();
  if (items.size() != 2) return Fail(json_invalid_length(value, kRequestName, 2));
  JsonResult<std::string> left = json_string(items[0]);
  if (!left.ok()) return Fail(std::move(left).error());
  JsonResult<std::string> right = json_string(items[1]);
  if (!right.ok()) return Fail(std::move(right).error());
  return ComparisonRequest{std::move(*left), std::move(*right)};
}

// Each profile's ids as a set, split into those the catalogue knows and a count of the others.
struct KnownIds {
  std::set<std::string> known;
  std::uint64_t unknown = 0;
};

KnownIds split_known(const TweakProfile& profile, const std::set<std::string>& catalogue) {
  KnownIds ids;
  for (const std::string& id :
       std::set<std::string>(profile.tweaks.begin(), profile.tweaks.end())) {
    if (catalogue.contains(id)) {
      ids.known.insert(id);
    } else {
      ++ids.unknown;
    }
  }
  return ids;
}

std::vector<std::string> difference(const std::set<std::string>& a,
                                    const std::set<std::string>& b) {
  std::vector<std::string> out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

}  // namespace

JsonResult<ComparisonRequest> read_comparison_request(const JsonValue& value) {
  if (value.kind() == JsonKind::array) return read_request_array(value);
  auto reader = JsonObjectReader::open(value, kRequestName, {"left_name", "right_name"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  for (const JsonMember& member : value.members()) {
    if (member.key != "left_name" && member.key != "right_name") {
      return Fail(
          JsonError{"unknown field `" + member.key + "`, expected `left_name` or `right_name`",
                    member.key_position});
    }
  }
  JsonResult<std::string> left = reader->required_string("left_name");
  if (!left.ok()) return Fail(std::move(left).error());
  JsonResult<std::string> right = reader->required_string("right_name");
  if (!right.ok()) return Fail(std::move(right).error());
  return ComparisonRequest{std::move(*left), std::move(*right)};
}

Json profile_comparison_to_json(const ProfileComparison& comparison) {
  Json json = Json::object();
  json["left_name"] = comparison.left_name;
  json["right_name"] = comparison.right_name;
  json["common"] = comparison.common;
  json["only_left"] = comparison.only_left;
  json["only_right"] = comparison.only_right;
  json["unknown_left_count"] = comparison.unknown_left_count;
  json["unknown_right_count"] = comparison.unknown_right_count;
  return json;
}

Result<TweakProfile> read_saved_profile_for_comparison(const fs::path& data_dir,
                                                       std::string_view name) {
  if (name.size() > kComparisonMaxNameBytes || trim_unicode_white_space(name).empty()) {
    return Fail("Choose a valid saved profile.");
  }
  const fs::path folder = platform::verbatim_path(profiles_folder(data_dir));
  const fs::path file = profile_file_path(folder, name);

  auto folder_info = platform::entry_info(folder);
  if (!folder_info.ok()) {
    return Fail("The saved profiles folder is unavailable. Save both profiles first.");
  }
  if (!folder_info->is_directory || folder_info->is_link) {
    return Fail("The saved profiles folder must be a regular local folder.");
  }
  auto file_info = platform::entry_info(file);
  if (!file_info.ok()) {
    return Fail("A selected saved profile is unavailable. Refresh the profile list.");
  }
  if (file_info->is_directory || file_info->is_link) {
    return Fail("A selected profile is not a regular saved profile file.");
  }

  auto resolved_folder = platform::final_path(folder);
  if (!resolved_folder.ok()) return Fail("The saved profiles folder could not be resolved.");
  auto resolved_file = platform::final_path(file);
  if (!resolved_file.ok()) return Fail("A selected saved profile could not be resolved.");
  if (!resolved_file->has_parent_path() || resolved_file->parent_path() != *resolved_folder) {
    return Fail("A selected profile is outside the saved profiles folder.");
  }

  // The path checked above, not the resolved one; no link followed, no writer admitted.
  auto opened = platform::File::open(
      file, {.access = platform::Access::read, .follow_links = false, .deny_writers = true});
  if (!opened.ok()) return Fail("A selected profile could not be read. Refresh the profile list.");
  auto open_info = opened->info();
  if (!open_info.ok()) return Fail("A selected profile could not be inspected.");
  if (open_info->is_link || open_info->is_directory || open_info->size > kProfileFileSizeLimit) {
    return Fail("A selected profile is invalid or exceeds the 256 KB size limit.");
  }
  auto bytes = opened->read_at_most(kProfileFileSizeLimit + 1);
  opened->close();
  if (!bytes.ok()) return Fail("A selected profile could not be read.");
  // The file grew between the size check and the read.
  if (bytes->size() > kProfileFileSizeLimit) {
    return Fail("A selected profile exceeds the 256 KB size limit.");
  }

  JsonResult<TweakProfile> profile = parse_tweak_profile(*bytes);
  if (!profile.ok()) return Fail("A selected file is not a valid Zintrel profile.");
  if (profile->format != kProfileFormat) {
    return Fail(
        "A selected profile uses an unsupported format. Save it again with this version of "
        "Zintrel.");
  }
  if (profile->name != name) {
    return Fail(
        "The selected profile name no longer matches its saved file. Refresh the profile list.");
  }
  if (profile->tweaks.size() > kComparisonMaxTweaks) {
    return Fail("A selected profile contains too many tweak entries.");
  }
  return std::move(*profile);
}

Result<ProfileComparison> compare_saved_profiles(const fs::path& data_dir,
                                                 const ComparisonRequest& request,
                                                 const std::vector<TweakDescriptor>& catalogue) {
  if (request.left_name == request.right_name) {
    return Fail("Choose two different saved profiles to compare.");
  }
  Result<TweakProfile> left = read_saved_profile_for_comparison(data_dir, request.left_name);
  if (!left.ok()) return Fail(std::move(left).error());
  Result<TweakProfile> right = read_saved_profile_for_comparison(data_dir, request.right_name);
  if (!right.ok()) return Fail(std::move(right).error());

  std::set<std::string> catalogue_ids;
  for (const TweakDescriptor& tweak : catalogue) catalogue_ids.insert(tweak.id);
  const KnownIds left_ids = split_known(*left, catalogue_ids);
  const KnownIds right_ids = split_known(*right, catalogue_ids);

  ProfileComparison comparison;
  comparison.left_name = left->name;
  comparison.right_name = right->name;
  std::set_intersection(left_ids.known.begin(), left_ids.known.end(), right_ids.known.begin(),
                        right_ids.known.end(), std::back_inserter(comparison.common));
  comparison.only_left = difference(left_ids.known, right_ids.known);
  comparison.only_right = difference(right_ids.known, left_ids.known);
  comparison.unknown_left_count = left_ids.unknown;
  comparison.unknown_right_count = right_ids.unknown;
  return comparison;
}

}  // namespace zintrel
