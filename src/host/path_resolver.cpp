/*
 * Gives a host its application-data folder: the platform's roaming known folder joined with the
 * bundle identifier, worked out afresh on each call with nothing cached.
 */
#include "host/path_resolver.h"

#include "platform/environment.h"

namespace zintrel::host {
namespace {

class KnownFolderResolver final : public PathResolver {
 public:
  explicit KnownFolderResolver(std::string identifier) : identifier_(std::move(identifier)) {}

  Result<std::filesystem::path> app_data_dir() const override {
    auto roaming = platform::roaming_app_data_folder();
    // The platform's own error is dropped, so callers only ever see "unknown path".
    if (!roaming.ok()) return Fail("unknown path");
    return *roaming / identifier_;
  }

 private:
  std::string identifier_;
};

}  // namespace

std::unique_ptr<PathResolver> make_path_resolver(std::string identifier) {
  return std::make_unique<KnownFolderResolver>(std::move(identifier));
}

}  // namespace zintrel::host
