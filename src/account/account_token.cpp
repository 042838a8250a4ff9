/*
 * Stores, reads and clears the sealed sign-in token file in a data folder. The _file functions
 * take the folder directly; the app-handle versions resolve it through the host and delegate to
 * them. Store seals before writing anything, and read unseals what it finds, returning nullopt on
 * every failure.
 */
#include "account/account_token.h"

#include <utility>

#include "paths/data_dir.h"
#include "platform/data_protection.h"
#include "platform/files.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

fs::path token_path(const fs::path& data_dir) { return data_dir / kAccountTokenFileName; }

// Runs a file operation on the data folder the host resolves.
template <typename Operation>
Status on_data_dir(const host::AppHandle& app, Operation operation) {
  // A folder that cannot be resolved returns its error without running the operation.
  Result<fs::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return Fail(std::move(data_dir).error());
  return operation(*data_dir);
}

}  // namespace

Status store_account_token_file(const fs::path& data_dir, std::string_view token) {
  // The error texts name what failed, never the token.
  auto sealed = platform::seal_for_user(token);
  // Sealing comes first, so a sealing failure leaves the disk untouched.
  if (!sealed.ok()) return Fail("could not seal the sign-in token: " + sealed.error().text());
  if (auto created = platform::create_directories(data_dir); !created.ok()) {
    return Fail("could not create the app data folder: " + created.error().text());
  }
  if (auto written = platform::replace_file_contents(token_path(data_dir), *sealed, {},
                                                     /*owner_only=*/true);
      !written.ok()) {
    return Fail("could not save the sign-in token: " + written.error().text());
  }
  return Ok();
}

std::optional<std::string> read_account_token_file(const fs::path& data_dir) {
  auto file = platform::File::open(token_path(data_dir), {.follow_links = false});
  if (!file.ok()) return std::nullopt;
  // Reading one byte past the limit reveals an oversized file: a 65537-byte file gives 65537
  // bytes, more than 65536, and is rejected rather than truncated.
  auto sealed = file->read_at_most(kAccountTokenFileLimit + 1);
  if (!sealed.ok() || sealed->size() > kAccountTokenFileLimit) return std::nullopt;
  auto token = platform::unseal_for_user(*sealed);
  if (!token.ok()) return std::nullopt;
  return std::move(*token);
}

Status clear_account_token_file(const fs::path& data_dir) {
  auto removed = platform::remove_file(token_path(data_dir));
  // A missing file counts as cleared, so clearing twice succeeds.
  if (!removed.ok() && !removed.error().is_not_found()) {
    return Fail("could not remove the sign-in token: " + removed.error().text());
  }
  return Ok();
}

Status store_account_token(const host::AppHandle& app, std::string_view token) {
  return on_data_dir(app,
                     [&](const fs::path& dir) { return store_account_token_file(dir, token); });
}

// Returns nullopt rather than a Status, so an unresolvable folder reads as no token instead of
// going through on_data_dir.
std::optional<std::string> read_account_token(const host::AppHandle& app) {
  Result<fs::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return std::nullopt;
  return read_account_token_file(*data_dir);
}

Status clear_account_token(const host::AppHandle& app) {
  return on_data_dir(app, clear_account_token_file);
}

}  // namespace zintrel
