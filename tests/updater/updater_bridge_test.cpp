// The updater through the bridge, against a release feed served over HTTPS on the loopback
// address behind a certificate authority made for the run, with a key pair of the test signer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <memory>

#include "commands/async_runtime.h"
#include "common/base64.h"
#include "common/json_read.h"
#include "common/json_write.h"
#include "platform/sim/state/sim_installers.h"
#include "platform/sim/state/sim_pc.h"
#include "support/fake_app.h"
#include "support/https_test_server.h"
#include "support/page_calls.h"
#include "support/test_support.h"
#include "update_signer.h"
#include "updater/curl_transport.h"
#include "updater/signature.h"
#include "updater/updater.h"
#include "window_host/bridge/updater_calls.h"

namespace zintrel {
namespace {

using host::Reply;
using host::ReplyHandle;
using testing::HttpsTestServer;
using testing::TestAnswer;
using update_signer::KeyPair;
using update_signer::SignatureAlgorithm;

const std::string kSetup = std::string("MZ\x90\0\3\0\0\0setup program", 21);
const std::string kPackage = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1package", 15);

std::string zip_of(const std::vector<std::pair<std::string, std::string>>& entries,
                   const std::filesystem::path& path) {
  zipFile writer = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  for (const auto& [name, content] : entries) {
    zipOpenNewFileInZip64(writer, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                          Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0);
    zipWriteInFileInZip(writer, content.data(), static_cast<unsigned>(content.size()));
    zipCloseFileInZip(writer);
  }
  zipClose(writer, nullptr);
  return testing::read_text(path);
}

class UpdaterBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto key = update_signer::generate_key_pair();
    ASSERT_TRUE(key.ok());
    key_ = *key;
    app_.states().manage(std::make_shared<AsyncRuntime>(2, 2));
    use_endpoints({server_.url("/latest.json")});
  }

  void use_endpoints(std::vector<std::string> endpoints) {
    updater::CurlTransportOptions transport{"zintrel-test", server_.ca_file()};
    app_.states().manage(std::make_shared<updater::Updater>(
        updater::UpdaterOptions{{std::move(endpoints), key_.public_key_setting()}, "1.14.3"},
        updater::make_curl_transport(transport)));
  }

  Reply call(std::string command, const Json& args = Json::object()) {
    return testing::call_from_main(app_, std::move(command), args.dump());
  }
  static Reply failure(std::string_view text) { return {false, ReplyHandle::error_json(text)}; }

  // Publishes `version` with a download of `file` under the key `platform_key` (or at the top
  // level when empty), signed by `signer`.
  void publish(const std::string& version, const std::string& file,
               const std::string& platform_key = "windows-x86_64",
               SignatureAlgorithm algorithm = SignatureAlgorithm::file,
               const KeyPair* signer = nullptr) {
    server_.set("/update.bin", {200, file, "application/octet-stream"});
    const Json entry{{"url", server_.url("/update.bin")},
                     {"signature", update_signer::sign(signer ? *signer : key_, file, algorithm)}};
    Json feed{
        {"version", version}, {"notes", "Faster scans"}, {"pub_date", "2026-12-01T10:00:00Z"}};
    if (platform_key.empty()) {
      feed.update(entry);
    } else {
      feed["platforms"] = {{platform_key, entry}};
    }
    server_.set("/latest.json", {200, feed.dump()});
  }

  // The rid of a fresh check that must find an update.
  std::uint64_t checked_rid() {
    const Reply reply = call("plugin:updater|check");
    EXPECT_TRUE(reply.success) << reply.json;
    return Json::parse(reply.json).value("rid", std::uint64_t{0});
  }

  Json started() {
    auto state = platform::sim::read_state(platform::sim::kInstallersState);
    EXPECT_TRUE(state.ok());
    return (*state)["started"];
  }

  // The channel messages of the calls so far, in the order they were sent.
  std::vector<Json> channel_messages() {
    std::vector<Json> messages;
    for (const auto& event : app_.events()) {
      if (event.name == window_host::kChannelEvent)
        messages.push_back(Json::parse(event.payload_json));
    }
    return messages;
  }

  testing::TempDir dir_;
  testing::ScopedEnv sim_root_{"ZINTREL_SIM_ROOT", (dir_.path() / "pc").string()};
  HttpsTestServer server_{dir_.path()};
  KeyPair key_;
  testing::FakeApp app_{dir_.path() / "data"};
};

TEST_F(UpdaterBridgeTest, OnlyAGreaterVersionIsAnUpdate) {
  const struct {
    const char* version;
    bool update;
  } cases[] = {
      {"1.14.3", false}, {"1.14.2", false},     {"1.14.3-rc.1", false},
      {"1.15.0", true},  {"1.15.0-rc.1", true}, {"1.14.10", true},
  };
  for (const auto& c : cases) {
    publish(c.version, kSetup);
    const Reply reply = call("plugin:updater|check");
    ASSERT_TRUE(reply.success) << c.version << " " << reply.json;
    if (!c.update) {
      EXPECT_EQ(reply.json, "null") << c.version;
      continue;
    }
    const Json record = Json::parse(reply.json);
    EXPECT_TRUE(record["rid"].is_number_unsigned()) << c.version;
    EXPECT_EQ(record["currentVersion"], "1.14.3");
    EXPECT_EQ(record["version"], c.version);
    EXPECT_EQ(record["date"], "2026-12-01T10:00:00Z");
    EXPECT_EQ(record["body"], "Faster scans");
    EXPECT_EQ(record["rawJson"]["platforms"]["windows-x86_64"]["url"], server_.url("/update.bin"));
  }
  for (const auto& request : server_.requests()) EXPECT_EQ(request.accept, "application/json");
}

TEST_F(UpdaterBridgeTest, EndpointsPassOnUntilOneAnswers) {
  publish("1.15.0", kSetup);
  server_.set("/none", {204, ""});
  server_.set("/broken", {500, "oops"});
  server_.set("/garbled", {200, "{\"version\": 7}"});
  const std::string unreachable = "https://127.0.0.1:1/latest.json";
  const struct {
    std::vector<std::string> endpoints;
    std::optional<std::string> failure;  // else the answer
    const char* answer;
  } cases[] = {
      {{server_.url("/none")}, std::nullopt, "null"},
      {{server_.url("/broken")}, std::string(updater::kNoValidRelease), nullptr},
      {{server_.url("/broken"), server_.url("/none")}, std::nullopt, "null"},
      {{unreachable, server_.url("/none")}, std::nullopt, "null"},
      {{server_.url("/garbled"), server_.url("/broken")},
       "the release JSON is not valid: `version` is missing or no text",
       nullptr},
      {{"http://127.0.0.1:1/latest.json"},
       "the update endpoint http://127.0.0.1:1/latest.json is refused: only https is allowed",
       nullptr},
  };
  for (const auto& c : cases) {
    use_endpoints(c.endpoints);
    const Reply reply = call("plugin:updater|check");
    if (c.failure) {
      EXPECT_EQ(reply, failure(*c.failure)) << c.endpoints.front();
    } else {
      EXPECT_EQ(reply, (Reply{true, c.answer})) << c.endpoints.front();
    }
  }

  // A network failure is remembered like any other; its text names the endpoint.
  use_endpoints({unreachable});
  const Reply reply = call("plugin:updater|check");
  EXPECT_FALSE(reply.success);
  EXPECT_NE(reply.json.find("the request to " + unreachable + " failed: "), std::string::npos);
}

TEST_F(UpdaterBridgeTest, TheDownloadComesFromThePlatformEntryOrTheTopLevel) {
  // Several entries: the installer-typed key before the plain one.
  const Json entry_typed{
      {"url", server_.url("/typed.exe")},
      {"signature", update_signer::sign(key_, kSetup, SignatureAlgorithm::file)}};
  const Json entry_plain{{"url", server_.url("/plain.exe")}, {"signature", "x"}};
  server_.set("/typed.exe", {200, kSetup, "application/octet-stream"});
  const std::string typed_key = "windows-x86_64-" + std::string(updater::built_installer_type());
  server_.set("/latest.json",
              {200, Json{{"version", "1.15.0"},
                         {"platforms", {{"windows-x86_64", entry_plain}, {typed_key, entry_typed}}}}
                        .dump()});
  std::uint64_t rid = checked_rid();
  EXPECT_EQ(call("plugin:updater|download", {{"rid", rid}, {"onEvent", 1}}), (Reply{true, "null"}));
  EXPECT_EQ(server_.requests().back().path, "/typed.exe");
  EXPECT_EQ(server_.requests().back().accept, "application/octet-stream");

  publish("1.15.0", kSetup, "");
  rid = checked_rid();
  EXPECT_EQ(call("plugin:updater|download", {{"rid", rid}, {"onEvent", 2}}), (Reply{true, "null"}));
  EXPECT_EQ(server_.requests().back().path, "/update.bin");

  publish("1.15.0", kSetup, "linux-x86_64");
  EXPECT_EQ(call("plugin:updater|check"),
            failure("the release offers no download for windows-x86_64"));
  // An older release needs no download.
  publish("1.14.0", kSetup, "linux-x86_64");
  EXPECT_EQ(call("plugin:updater|check"), (Reply{true, "null"}));
}

TEST_F(UpdaterBridgeTest, AFileThatDoesNotVerifyOrIsNoInstallerStartsNothing) {
  auto other_key = update_signer::generate_key_pair();
  ASSERT_TRUE(other_key.ok());
  const std::string archive_without =
      zip_of({{"readme.txt", "hi"}, {"setup.exe/", ""}}, dir_.path() / "without.zip");
  const struct {
    const char* name;
    std::string signed_file;
    std::string served_file;
    const KeyPair* signer;
    int status;
    std::string failure;
  } cases[] = {
      {"missing", kSetup, kSetup, nullptr, 404,
       "Download request failed with status: 404 Not Found"},
      {"unknown status", kSetup, kSetup, nullptr, 599, "Download request failed with status: 599"},
      {"changed byte", kSetup, kSetup.substr(0, 20) + "X", nullptr, 200,
       std::string(updater::kVerificationFailed)},
      {"other key", kSetup, kSetup, &*other_key, 200, std::string(updater::kOtherKey)},
      {"no installer", "plain text", "plain text", nullptr, 200,
       std::string(updater::kInvalidFormat)},
      {"archive without", archive_without, archive_without, nullptr, 200,
       std::string(updater::kNotInArchive)},
  };
  for (const auto& c : cases) {
    publish("1.15.0", c.signed_file, "windows-x86_64", SignatureAlgorithm::file, c.signer);
    server_.set("/update.bin", {c.status, c.served_file, "application/octet-stream"});
    const std::uint64_t rid = checked_rid();
    EXPECT_EQ(call("plugin:updater|download_and_install", {{"rid", rid}, {"onEvent", 7}}),
              failure(c.failure))
        << c.name;
    EXPECT_EQ(call("plugin:updater|install", {{"rid", rid}}),
              failure("the update " + std::to_string(rid) + " was not downloaded"))
        << c.name;
  }
  EXPECT_TRUE(started().empty());
}

TEST_F(UpdaterBridgeTest, TheStartedInstallerHoldsExactlyTheVerifiedBytes) {
  const std::string archive = zip_of({{"docs/readme.txt", "read me"},
                                      {"bin/Zintrel Setup.EXE", kSetup},
                                      {"zintrel.msi", kPackage}},
                                     dir_.path() / "update.zip");
  const struct {
    const char* name;
    std::string file;
    SignatureAlgorithm algorithm;
    bool announce_length;
    const char* kind;
    const char* staged_name;
    std::string staged_bytes;
  } cases[] = {
      {"setup, Ed", kSetup, SignatureAlgorithm::file, true, "setup_program", "zintrel-setup.exe",
       kSetup},
      {"package, ED", kPackage, SignatureAlgorithm::prehashed, true, "installer_package",
       "zintrel-setup.msi", kPackage},
      {"archive, no length", archive, SignatureAlgorithm::prehashed, false, "setup_program",
       "Zintrel Setup.EXE", kSetup},
  };
  for (const auto& c : cases) {
    publish("1.15.0", c.file, "windows-x86_64", c.algorithm);
    server_.set("/update.bin", {200, c.file, "application/octet-stream", c.announce_length});
    const std::size_t before = channel_messages().size();
    const std::uint64_t rid = checked_rid();
    EXPECT_EQ(call("plugin:updater|download_and_install", {{"rid", rid}, {"onEvent", 40 + rid}}),
              (Reply{true, "null"}))
        << c.name;

    // Started, one Progress per piece adding up to the size, Finished, then the end.
    const std::vector<Json> all = channel_messages();
    std::vector<Json> messages(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    ASSERT_GE(messages.size(), 4u) << c.name;
    std::uint64_t received = 0;
    for (std::size_t i = 0; i < messages.size(); ++i) {
      EXPECT_EQ(messages[i]["id"], 40 + rid);
      EXPECT_EQ(messages[i]["index"], i);
      const Json& message = messages[i]["message"];
      if (i == 0) {
        EXPECT_EQ(message["event"], "Started");
        EXPECT_EQ(message["data"]["contentLength"],
                  c.announce_length ? Json(c.file.size()) : Json(nullptr));
      } else if (i + 2 < messages.size()) {
        EXPECT_EQ(message["event"], "Progress");
        received += message["data"]["chunkLength"].get<std::uint64_t>();
      }
    }
    EXPECT_EQ(received, c.file.size()) << c.name;
    EXPECT_EQ(messages[messages.size() - 2]["message"], (Json{{"event", "Finished"}}));
    EXPECT_EQ(messages.back()["end"], true);

    const Json start = started().back();
    EXPECT_EQ(start["kind"], c.kind) << c.name;
    const std::filesystem::path file = start["file"].get<std::string>();
    EXPECT_EQ(file.filename(), c.staged_name);
    EXPECT_TRUE(file.parent_path().filename().string().starts_with("zintrel-update-"));
    struct stat info {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(*base64_decode(start["bytes_base64"].get<std::string>()),
              std::vector<std::uint8_t>(c.staged_bytes.begin(), c.staged_bytes.end()))
        << c.name;
    if (start["kind"] == "installer_package") {
      EXPECT_EQ(std::filesystem::path(start["program"].get<std::string>()).filename(),
                "msiexec.exe");
      EXPECT_EQ(start["arguments"], Json::array({"/i", file.string(), "/passive", "/norestart"}));
    } else {
      EXPECT_EQ(start["program"], file.string());
      EXPECT_EQ(start["arguments"], Json::array({"/passive"}));
    }
  }
}

TEST_F(UpdaterBridgeTest, DownloadAndInstallAreTwoHalvesOfOneUpdate) {
  publish("1.15.0", kSetup);
  const std::uint64_t rid = checked_rid();
  EXPECT_EQ(call("plugin:updater|install", {{"rid", rid}}),
            failure("the update " + std::to_string(rid) + " was not downloaded"));
  EXPECT_EQ(call("plugin:updater|download", {{"rid", rid}, {"onEvent", 3}}), (Reply{true, "null"}));
  EXPECT_TRUE(started().empty());
  EXPECT_EQ(call("plugin:updater|install", {{"rid", rid}}), (Reply{true, "null"}));
  EXPECT_EQ(started().size(), 1u);
  EXPECT_EQ(call("plugin:updater|install", {{"rid", 999}}),
            failure("no update is registered as 999"));
  EXPECT_FALSE(call("plugin:updater|download", {{"rid", rid}}).success);  // no channel
}

}  // namespace
}  // namespace zintrel

namespace zintrel {
namespace {

// Counts the requests it is asked to send, and answers none.
class CountingTransport final : public updater::HttpTransport {
 public:
  Status get(std::string_view, std::string_view,
             const std::function<bool(const updater::HttpHead&)>&,
             const std::function<bool(std::string_view)>&) override {
    ++requests;
    return Fail("no network here");
  }
  int requests = 0;
};

TEST(UpdaterTest, AnEndpointThatIsNotHttpsIsRefusedWithoutARequest) {
  auto transport = std::make_shared<CountingTransport>();
  updater::Updater updater(
      updater::UpdaterOptions{{{"http://feed.test/latest.json", "HTTPS://feed.test/latest.json",
                                "ftp://feed.test/latest.json"},
                               ""},
                              "1.14.3"},
      transport);
  const auto checked = updater.check();
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error(),
            "the update endpoint ftp://feed.test/latest.json is refused: only https is allowed");
  // Only the https endpoint, whatever the case of its scheme, was asked.
  EXPECT_EQ(transport->requests, 1);
}

// Serves the feed whole, and the update file as `pieces` pieces of the same bytes under the
// announced length; counts the pieces the updater was offered before it stopped the body.
class PiecesTransport final : public updater::HttpTransport {
 public:
  Status get(std::string_view url, std::string_view,
             const std::function<bool(const updater::HttpHead&)>& on_head,
             const std::function<bool(std::string_view)>& on_piece) override {
    if (url.ends_with("/latest.json")) {
      if (on_head({200, feed.size()})) (void)on_piece(feed);
      return Ok();
    }
    if (!on_head({200, announced})) return Ok();
    for (int i = 0; i < pieces; ++i) {
      ++offered;
      if (!on_piece(piece)) return Ok();
    }
    return Ok();
  }

  std::string feed;
  std::optional<std::uint64_t> announced;
  std::string piece;
  int pieces = 0;
  int offered = 0;
};

TEST(UpdaterTest, AFileLargerThanTheLimitIsRefusedBeforeMoreOfItIsRead) {
  auto key = update_signer::generate_key_pair();
  ASSERT_TRUE(key.ok());
  constexpr std::uint64_t kMiB = 1ull << 20;
  const std::string quarter(256 * 1024, 'x');
  const struct {
    const char* name;
    std::uint64_t limit;
    std::optional<std::uint64_t> announced;
    int pieces;
    int offered;  // the pieces read, the refused one included
    std::string failure;
    std::size_t messages;  // progress messages sent
  } cases[] = {
      {"announced past the limit", updater::kUpdateSizeLimit, updater::kUpdateSizeLimit + 1, 1, 0,
       "the update is larger than the 512 MiB limit; nothing was installed", 0},
      {"announced at the limit", 4 * 256 * 1024, 4 * 256 * 1024, 4, 4,
       std::string(updater::kVerificationFailed), 6},
      {"received past the limit, none announced", kMiB, std::nullopt, 8, 5,
       "the update is larger than the 1 MiB limit; nothing was installed", 5},
      {"received past an announced length", kMiB, 1000, 8, 5,
       "the update is larger than the 1 MiB limit; nothing was installed", 5},
  };
  for (const auto& c : cases) {
    auto transport = std::make_shared<PiecesTransport>();
    transport->feed = Json{{"version", "1.15.0"},
                           {"url", "https://feed.test/update.exe"},
                           {"signature", update_signer::sign(*key, "MZ", SignatureAlgorithm::file)}}
                          .dump();
    transport->announced = c.announced;
    transport->piece = quarter;
    transport->pieces = c.pieces;
    updater::UpdaterOptions options{{{"https://feed.test/latest.json"}, key->public_key_setting()},
                                    "1.14.3"};
    options.size_limit = c.limit;
    updater::Updater updater(std::move(options), transport);
    auto checked = updater.check();
    ASSERT_TRUE(checked.ok()) << checked.error();
    std::vector<Json> messages;
    const Status downloaded =
        updater.download((*checked)["rid"].get<std::uint64_t>(),
                         [&](Json message) { messages.push_back(std::move(message)); });
    ASSERT_FALSE(downloaded.ok()) << c.name;
    EXPECT_EQ(downloaded.error(), c.failure) << c.name;
    EXPECT_EQ(transport->offered, c.offered) << c.name;
    EXPECT_EQ(messages.size(), c.messages) << c.name;
    EXPECT_FALSE(updater.install((*checked)["rid"].get<std::uint64_t>()).ok()) << c.name;
  }
}

// The trusted comment is bound by the global signature, and the algorithm id decides what the
// file signature covers.
TEST(SignatureTest, EachPartOfTheSignatureFileCounts) {
  auto key = update_signer::generate_key_pair();
  ASSERT_TRUE(key.ok());
  auto public_key = decode_updater_public_key(key->public_key_setting());
  ASSERT_TRUE(public_key.ok());
  const std::string file = "MZ the file";
  const auto text_of = [](const std::string& signature) {
    const auto bytes = *base64_decode(signature);
    return std::string(bytes.begin(), bytes.end());
  };
  const auto edit = [&](const std::string& signature, const std::string& from,
                        const std::string& to) {
    std::string text = text_of(signature);
    text.replace(text.find(from), from.size(), to);
    return base64_encode(text);
  };
  // The signature file with its second line's bytes (algorithm, key id, signature) changed.
  const auto edit_signature_line = [&](const std::string& signature, auto change) {
    std::string text = text_of(signature);
    const std::size_t line = text.find('\n') + 1;
    const std::size_t end = text.find('\n', line);
    auto raw = *base64_decode(text.substr(line, end - line));
    change(raw);
    text.replace(line, end - line, base64_encode(raw));
    return base64_encode(text);
  };
  const std::string ed = update_signer::sign(*key, file, SignatureAlgorithm::file);
  const std::string prehashed = update_signer::sign(*key, file, SignatureAlgorithm::prehashed);
  struct Case {
    std::string name;
    std::string signature;
    std::optional<std::string_view> failure;
  };
  std::vector<Case> cases = {
      {"Ed", ed, std::nullopt},
      {"ED", prehashed, std::nullopt},
      {"another comment", edit(ed, "timestamp:0", "timestamp:1"), updater::kVerificationFailed},
      {"not Base64", "%%%", "the update's signature is not a minisign signature"},
      {"three lines", edit(ed, "trusted comment: timestamp:0\n", ""),
       "the update's signature is not a minisign signature"},
  };
  // Line ends and what follows the fourth line do not count; the four lines still do.
  const std::pair<const char*, std::string (*)(std::string)> layouts[] = {
      {"CRLF line ends",
       [](std::string text) {
         std::string crlf;
         for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return crlf;
       }},
      {"no final line feed", [](std::string text) { return text.substr(0, text.size() - 1); }},
      {"a blank line after", [](std::string text) { return text + "\n"; }},
      {"a fifth line", [](std::string text) { return text + "untrusted comment: =="; }},
  };
  const std::pair<const char*, std::string> variants[] = {
      {"", ed},
      {", a signature byte changed",
       edit_signature_line(ed, [](std::vector<std::uint8_t>& raw) { raw[40] ^= 1; })},
      {", the trusted comment changed", edit(ed, "timestamp:0", "timestamp:1")},
  };
  for (const auto& [layout, reshape] : layouts) {
    for (const auto& [change, signature] : variants) {
      cases.push_back({std::string(layout) + change, base64_encode(reshape(text_of(signature))),
                       std::string_view(change).empty()
                           ? std::nullopt
                           : std::optional(updater::kVerificationFailed)});
    }
  }
  for (const auto& c : cases) {
    const Status verified = updater::verify_signature(file, c.signature, *public_key);
    EXPECT_EQ(verified.ok(), !c.failure) << c.name;
    if (c.failure && !verified.ok()) {
      EXPECT_EQ(verified.error(), *c.failure) << c.name;
    }
  }
  // The prehashed signature does not pass as one over the file itself, nor the other way.
  const auto swap_id = [&](const std::string& signature, char from, char to) {
    return edit_signature_line(signature, [&](std::vector<std::uint8_t>& raw) {
      EXPECT_EQ(raw[1], static_cast<std::uint8_t>(from));
      raw[1] = static_cast<std::uint8_t>(to);
    });
  };
  EXPECT_FALSE(updater::verify_signature(file, swap_id(ed, 'd', 'D'), *public_key).ok());
  EXPECT_FALSE(updater::verify_signature(file, swap_id(prehashed, 'D', 'd'), *public_key).ok());
}

}  // namespace
}  // namespace zintrel
