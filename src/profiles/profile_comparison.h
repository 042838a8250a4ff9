// Comparing two saved profiles by their tweak ids against the catalogue. The reader trusts
// nothing in the profiles folder: links and junctions, files outside the folder, oversized or
// foreign files are refused, each with one fixed sentence for the user.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/tweak_catalog.h"
#include "common/json_read.h"
#include "common/json_write.h"
#include "common/result.h"
#include "profiles/tweak_profile.h"

namespace zintrel {

// The two saved profiles to compare: Profile A (left) and Profile B (right).
struct ComparisonRequest {
  std::string left_name;
  std::string right_name;
  friend bool operator==(const ComparisonRequest&, const ComparisonRequest&) = default;
};

// An object with exactly the string members `left_name` and `right_name` (in any order, each
// once, no other member), or an array of exactly two strings, left first.
[[nodiscard]] JsonResult<ComparisonRequest> read_comparison_request(const JsonValue& value);

struct ProfileComparison {
  std::string left_name;   // as stored in the left profile
  std::string right_name;  // as stored in the right profile
  // Catalogue ids, each profile's ids taken as a set, in ascending byte order.
  std::vector<std::string> common;
  std::vector<std::string> only_left;
  std::vector<std::string> only_right;
  // Distinct ids of each profile that the catalogue does not know.
  std::uint64_t unknown_left_count = 0;
  std::uint64_t unknown_right_count = 0;
  friend bool operator==(const ProfileComparison&, const ProfileComparison&) = default;
};

Json profile_comparison_to_json(const ProfileComparison& comparison);

// The most tweak entries, duplicates counted, that a compared profile may hold.
inline constexpr std::size_t kComparisonMaxTweaks = 4096;
// The longest requested name, in UTF-8 bytes.
inline constexpr std::size_t kComparisonMaxNameBytes = 1024;

// The saved profile stored under `name` (as received: not trimmed), read through every check of
// the guarded reader; the failure is one of its sentences, never the underlying cause.
[[nodiscard]] Result<TweakProfile> read_saved_profile_for_comparison(
    const std::filesystem::path& data_dir, std::string_view name);

// Reads the left profile, then the right one, and compares their ids with the catalogue's.
// Equal names (byte for byte) answer "Choose two different saved profiles to compare." before
// anything is read.
[[nodiscard]] Result<ProfileComparison> compare_saved_profiles(
    const std::filesystem::path& data_dir, const ComparisonRequest& request,
    const std::vector<TweakDescriptor>& catalogue);

}  // namespace zintrel
