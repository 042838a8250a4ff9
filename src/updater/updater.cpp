#include "updater/updater.h"

#include <array>
#include <cstring>
#include <utility>

#include "config/app_config.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/secure_random.h"
#include "system_tools/system_tool.h"
#include "updater/signature.h"

namespace zintrel::updater {
namespace {

bool is_success(int status) { return status >= 200 && status <= 299; }

bool is_https(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    const char c = url[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != kScheme[i]) return false;
  }
  return true;
}

Json text_or_null(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// A folder of its own under the temporary folder, named at random, so that nobody can have
// put anything in it before.
Result<std::filesystem::path> fresh_private_folder() {
  auto temp = platform::temp_folder();
  if (!temp.ok()) return Fail(temp.error().text());
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::array<std::uint8_t, 8> random{};
    if (auto drawn = platform::fill_secure_random(random); !drawn.ok()) {
      return Fail(drawn.error().text());
    }
    std::uint64_t number = 0;
    std::memcpy(&number, random.data(), sizeof number);
    const std::filesystem::path folder = *temp / ("zintrel-update-" + std::to_string(number));
    auto made = platform::create_private_directory(folder);
    if (made.ok()) return folder;
    if (made.error().code != 183) return Fail(made.error().text());
  }
  return Fail("no fresh folder for the update could be created");
}

// The file written new and exclusive, never through a link.
Status write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  auto file = platform::File::open(path, {.access = platform::Access::write,
                                          .disposition = platform::Disposition::create_new,
                                          .follow_links = false});
  if (!file.ok()) return Fail(file.error().text());
  if (auto written = file->write_all(bytes); !written.ok()) return Fail(written.error().text());
  if (auto flushed = file->flush(); !flushed.ok()) return Fail(flushed.error().text());
  return Ok();
}

// The passive switches: the installer shows its progress and asks nothing. A package never
// restarts the PC on its own.
Result<platform::InstallerStart> installer_start(platform::InstallerKind kind,
                                                 const std::filesystem::path& file) {
  if (kind == platform::InstallerKind::setup_program) {
    return platform::InstallerStart{kind, file, file, {"/passive"}};
  }
  auto system = windows_directory(true);
  if (!system.ok()) return Fail(system.error());
  return platform::InstallerStart{
      kind, file, *system / "msiexec.exe", {"/i", file.string(), "/passive", "/norestart"}};
}

}  // namespace

std::string_view built_installer_type() { return ZINTREL_INSTALLER_TYPE; }

std::string update_too_large_text(std::uint64_t limit) {
  return "the update is larger than the " + std::to_string(limit >> 20) +
         " MiB limit; nothing was installed";
}

Updater::Updater(UpdaterOptions options, std::shared_ptr<HttpTransport> transport)
    : options_(std::move(options)), transport_(std::move(transport)) {
  // The running version is the program's own constant; tests hand in what they run as.
  auto current = parse_semantic_version(options_.current_version);
  if (current.ok()) current_ = std::move(*current);
}

Result<Json> Updater::check() {
  std::optional<std::string> failure;
  for (const std::string& endpoint : options_.settings.endpoints) {
    if (!is_https(endpoint)) {
      failure = "the update endpoint " + endpoint + " is refused: only https is allowed";
      continue;
    }
    int status = 0;
    std::string body;
    auto answered = transport_->get(
        endpoint, "application/json",
        [&](const HttpHead& head) {
          status = head.status;
          return is_success(head.status) && head.status != 204;
        },
        [&](std::string_view piece) {
          body.append(piece);
          return true;
        });
    if (!answered.ok()) {
      failure = answered.error();
      continue;
    }
    if (status == 204) return Json(nullptr);
    if (!is_success(status)) continue;
    auto release = read_release(body);
    if (!release.ok()) {
      failure = release.error();
      continue;
    }
    if (compare_semantic_versions(release->version, current_) <= 0) return Json(nullptr);
    auto download = find_download(*release, options_.installer_type);
    if (!download.ok()) return Fail(std::move(download).error());

    Json record = Json::object();
    {
      std::lock_guard lock(mutex_);
      const std::uint64_t rid = next_rid_++;
      record["rid"] = rid;
      record["currentVersion"] = options_.current_version;
      record["version"] = release->version_text;
      record["date"] = text_or_null(release->pub_date);
      record["body"] = text_or_null(release->notes);
      record["rawJson"] = release->raw;
      updates_.emplace(rid, Pending{std::move(*release), std::move(*download), std::nullopt});
    }
    return record;
  }
  return Fail(failure.value_or(std::string(kNoValidRelease)));
}

Result<Updater::Pending> Updater::pending(std::uint64_t rid) const {
  std::lock_guard lock(mutex_);
  const auto found = updates_.find(rid);
  if (found == updates_.end()) return Fail("no update is registered as " + std::to_string(rid));
  return found->second;
}

Status Updater::download(std::uint64_t rid, const ProgressSink& progress) {
  auto update = pending(rid);
  if (!update.ok()) return Fail(std::move(update).error());
  auto key = decode_updater_public_key(options_.settings.pubkey);
  if (!key.ok()) return Fail(std::move(key).error());

  // The file stays in memory until it is verified, so the limit is kept before more is read.
  const std::uint64_t limit = options_.size_limit;
  int status = 0;
  bool too_large = false;
  std::string bytes;
  auto answered = transport_->get(
      update->download.url, "application/octet-stream",
      [&](const HttpHead& head) {
        status = head.status;
        if (!is_success(status)) return false;
        if (head.content_length && *head.content_length > limit) {
          too_large = true;
          return false;
        }
        progress(Json{{"event", "Started"},
                      {"data",
                       {{"contentLength",
                         head.content_length ? Json(*head.content_length) : Json(nullptr)}}}});
        return true;
      },
      [&](std::string_view piece) {
        if (piece.size() > limit - bytes.size()) {
          too_large = true;
          return false;
        }
        bytes.append(piece);
        progress(Json{{"event", "Progress"}, {"data", {{"chunkLength", piece.size()}}}});
        return true;
      });
  if (too_large) return Fail(update_too_large_text(limit));
  if (!answered.ok()) return Fail(std::move(answered).error());
  if (!is_success(status)) {
    const std::string_view reason = http_reason_phrase(status);
    return Fail(std::string(kDownloadFailedPrefix) + std::to_string(status) +
                (reason.empty() ? "" : " " + std::string(reason)));
  }
  progress(Json{{"event", "Finished"}});

  if (auto verified = verify_signature(bytes, update->download.signature, *key); !verified.ok()) {
    return verified;
  }
  auto installer = identify_update_file(std::move(bytes));
  if (!installer.ok()) return Fail(std::move(installer).error());
  std::lock_guard lock(mutex_);
  updates_.at(rid).installer = std::move(*installer);
  return Ok();
}

Result<InstallOutcome> Updater::install(std::uint64_t rid) {
  auto update = pending(rid);
  if (!update.ok()) return Fail(std::move(update).error());
  if (!update->installer) return Fail("the update " + std::to_string(rid) + " was not downloaded");
  const InstallerFile& installer = *update->installer;

  auto folder = fresh_private_folder();
  if (!folder.ok()) return Fail(std::move(folder).error());
  const std::filesystem::path file = *folder / installer.file_name;
  if (auto written = write_new_file(file, installer.bytes); !written.ok()) {
    return Fail(written.error());
  }
  auto start = installer_start(installer.kind, file);
  if (!start.ok()) return Fail(std::move(start).error());
  if (auto started = options_.start_installer(*start); !started.ok()) {
    return Fail(started.error().text());
  }
  return InstallOutcome{platform::installer_replaces_running_program()};
}

std::string_view http_reason_phrase(int status) {
  static constexpr std::pair<int, std::string_view> kPhrases[] = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "Non-Authoritative Information"},
      {204, "No Content"},
      {205, "Reset Content"},
      {206, "Partial Content"},
      {300, "Multiple Choices"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {305, "Use Proxy"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Content Too Large"},
      {414, "URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {421, "Misdirected Request"},
      {422, "Unprocessable Content"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {511, "Network Authentication Required"},
  };
  for (const auto& [code, phrase] : kPhrases) {
    if (code == status) return phrase;
  }
  return "";
}

}  // namespace zintrel::updater
