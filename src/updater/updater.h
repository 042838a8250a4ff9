// The program's updater: asks the release feed whether a newer version is published, downloads
// and verifies its file, and starts its installer. A window host creates one for the updater
// plugin and the bridge answers the pages' plugin:updater calls from it, on runtime workers:
// every method blocks on the network or the disk.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_write.h"
#include "common/result.h"
#include "host/app_context.h"
#include "platform/installer.h"
#include "updater/http_transport.h"
#include "updater/release.h"
#include "updater/update_file.h"

namespace zintrel::updater {

inline constexpr std::string_view kNoValidRelease =
    "Could not fetch a valid release JSON from the remote";
inline constexpr std::string_view kDownloadFailedPrefix = "Download request failed with status: ";

// The largest update file a download takes: the file is held in memory until it is verified.
inline constexpr std::uint64_t kUpdateSizeLimit = 512ull << 20;

// The refusal of a download larger than `limit` bytes: "the update is larger than the 512 MiB
// limit; nothing was installed" for kUpdateSizeLimit.
std::string update_too_large_text(std::uint64_t limit);

// The installer type this copy was packaged with, a build setting: "nsis" or "msi".
std::string_view built_installer_type();

// One progress message of a download, as JSON: {"event": "Started", "data": {"contentLength":
// n | null}}, {"event": "Progress", "data": {"chunkLength": n}} or {"event": "Finished"}.
using ProgressSink = std::function<void(Json message)>;

// Starts a staged installer; the install seam in the program, a recorder in tests.
using InstallerStarter = std::function<SysStatus(const platform::InstallerStart&)>;

struct UpdaterOptions {
  host::UpdaterSettings settings;
  std::string current_version;  // the running program's version text
  std::string installer_type = std::string(built_installer_type());
  InstallerStarter start_installer = platform::start_installer;
  // The largest download taken; tests lower it.
  std::uint64_t size_limit = kUpdateSizeLimit;
};

// What install did: on Windows the installer replaces the program's files, so the caller ends
// the program at once.
struct InstallOutcome {
  bool program_must_end = false;
};

class Updater {
 public:
  Updater(UpdaterOptions options, std::shared_ptr<HttpTransport> transport);

  // Asks each endpoint in turn for the release description. An endpoint that is not https is
  // refused without a request; 204 gives null; another status outside 200-299, a network
  // failure or an unreadable description passes on to the next endpoint, the failure
  // remembered. A version not above the running one gives null; a newer one without a download
  // for this platform fails; otherwise the update is registered and its record is the answer:
  // {"rid", "currentVersion", "version", "date", "body", "rawJson"}. With no usable answer, the
  // last remembered failure, else kNoValidRelease.
  [[nodiscard]] Result<Json> check();

  // Downloads the update `rid` (a record's handle) asking for application/octet-stream,
  // reporting through `progress`, verifies its signature with the configured key and
  // recognises the installer in it; the verified installer is kept with the update for
  // install. A status outside 200-299 fails with kDownloadFailedPrefix, the code and its
  // reason phrase. A file announced, or received so far, larger than the options' size limit
  // fails with update_too_large_text before any more of it is read.
  [[nodiscard]] Status download(std::uint64_t rid, const ProgressSink& progress);

  // Writes the downloaded installer of update `rid` into a fresh private folder under the
  // temporary folder and starts it passively. Fails, starting nothing, before a download.
  [[nodiscard]] Result<InstallOutcome> install(std::uint64_t rid);

 private:
  struct Pending {
    Release release;
    Download download;
    std::optional<InstallerFile> installer;  // set once downloaded and verified
  };
  [[nodiscard]] Result<Pending> pending(std::uint64_t rid) const;

  UpdaterOptions options_;
  host::SemanticVersion current_;
  std::shared_ptr<HttpTransport> transport_;
  mutable std::mutex mutex_;
  // The resource table: every update a check registered, kept until the program ends.
  std::map<std::uint64_t, Pending> updates_;
  std::uint64_t next_rid_ = 1;
};

// The canonical reason phrase of an HTTP status code ("Not Found" for 404), "" for one without.
std::string_view http_reason_phrase(int status);

}  // namespace zintrel::updater
