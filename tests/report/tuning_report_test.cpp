// The tuning report: its Markdown for a fixed store and fixed profiles against golden files,
// the escaping of catalogue texts, and its save through the host's dialog to a new file only.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <nlohmann/json.hpp>

#include "commands/command_harness.h"
#include "common/utf.h"
#include "golden_reports.h"
#include "host/save_dialog.h"
#include "profiles/saved_profiles.h"
#include "report/tuning_report.h"
#include "support/interrupted_write.h"
#include "support/test_support.h"

namespace zintrel {
namespace {

namespace fs = std::filesystem;
using testing::failure;
using testing::read_text;
using testing::success;

// The answer to a save whose chosen file already exists. The report is only ever written to a new
// file, so the existing one is left byte for byte as it was.
constexpr char kExists[] = "A file already exists at that location. Choose a new file name.";
// The answer to a name without the .md extension, a relative path, a name that is only ".md", or a
// location holding a control character anywhere.
constexpr char kNotMarkdown[] = "Choose a Markdown file with the .md extension.";

// Answers each dialog with the next scripted location (nullopt: cancelled) and keeps what it
// was asked.
class ScriptedDialog final : public host::SaveDialogService {
 public:
  Result<host::SaveDialogAnswer> show_save_dialog(const host::SaveDialogRequest& request) override {
    // The request is kept before the answers are checked, so even a call with no answer left shows
    // up in `requests`.
    requests.push_back(request);
    // When the script runs out, the call answers an error rather than cancelling or making up a
    // location.
    if (answers.empty()) return Fail("no scripted answer");
    // A nullopt at the front becomes an answer with no location, which the save reports as
    // success("false").
    host::SaveDialogAnswer answer{answers.front()};
    answers.pop_front();
    return answer;
  }
  std::deque<std::optional<std::string>> answers;
  std::vector<host::SaveDialogRequest> requests;
};

class TuningReportTest : public testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    for (const char* id : {"dark_mode", "menu_show_delay", "disable_copilot"}) preserve(id);
    // Every save_kavrin_report in these tests reads its location from this dialog. The last test
    // replaces it with an empty pointer.
    app().states().manage<host::SaveDialogService>(dialog);
  }

  // Three tweaks recorded, two saved profiles that differ.
  void record_fixed_state() {
    ASSERT_EQ(call("apply_tweaks", R"({"ids":["menu_show_delay","disable_copilot","dark_mode"]})"),
              success("[]"));
    // Left lists an id that names no tweak, twice, beside two real ones. Right shares only
    // menu_show_delay with Left, so the comparison has ids on one side only and one id in common.
    ASSERT_TRUE(
        save_profile(
            data_dir(),
            {1, "Left", "1", {"dark_mode", "menu_show_delay", "not_a_tweak", "not_a_tweak"}})
            .ok());
    ASSERT_TRUE(
        save_profile(data_dir(), {1, "Right", "2", {"menu_show_delay", "disable_copilot"}}).ok());
  }

  std::string preview(std::string_view args = "{}") {
    const host::Reply reply = call("preview_kavrin_report", args);
    EXPECT_TRUE(reply.success) << reply.json;
    // The reply is a JSON string holding the Markdown. A failed call yields "" rather than parsing
    // error JSON, so the comparison that follows fails visibly.
    return reply.success ? nlohmann::json::parse(reply.json).get<std::string>() : "";
  }

  std::string location(const std::string& name) const { return path_to_utf8(files.path() / name); }

  std::shared_ptr<ScriptedDialog> dialog = std::make_shared<ScriptedDialog>();
  testing::TempDir files;
};

TEST_F(TuningReportTest, MatchesTheGoldenReports) {
  record_fixed_state();
  EXPECT_EQ(preview(), testing::kGoldenReport);
  // An explicit null comparison gives the same text as no comparison.
  EXPECT_EQ(preview(R"({"comparison":null})"), testing::kGoldenReport);
  const std::string compared =
      preview(R"({"comparison":{"right_name":"Right","left_name":"Left"}})");
  EXPECT_EQ(compared, testing::kGoldenReportWithComparison);
  EXPECT_EQ(compared.find("Left"), std::string::npos);  // no profile name in a shared text
  // A two-element array [left, right] means the same as the object with named fields, whose
  // members may come in either order.
  EXPECT_EQ(preview(R"({"comparison":["Left","Right"]})"), compared);
}

TEST_F(TuningReportTest, EmptyStoreReportsNoneAndNoComparison) {
  const std::string text = preview();
  // 61 is the size of the catalogue, so adding a tweak to the catalogue changes this expected
  // text.
  EXPECT_NE(text.find("Recorded tweak entries: 0 of 61 in this version's catalog.\n"),
            std::string::npos);
  EXPECT_NE(text.find("## Recorded settings\n\nNone.\n\n## Privacy\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("Review it before sharing.\n"));
}

// The cases show the rules. Markdown punctuation (_ | * [ ] ` \) gets a backslash, and & < >
// become entities. Line feed, tab and carriage return become a space. Other control characters,
// including DEL and U+0085 (bytes C2 85), are dropped, while other non-ASCII such as ü is kept.
TEST(MarkdownCell, EscapesWhatMarkdownWouldRead) {
  struct Case {
    const char* text;
    const char* escaped;
  };
  const Case cases[] = {
      {"dark_mode", "dark\\_mode"},
      {"a & b | c\nd", "a &amp; b \\| c d"},
      {"<b>*[x]*</b> `\\`", "&lt;b&gt;\\*\\[x\\]\\*&lt;/b&gt; \\`\\\\\\`"},
      {"tab\there\rx", "tab here x"},
      {"nul\x01"
       "esc\x1b"
       "del\x7f"
       "c1\xC2\x85"
       "kept ü",
       "nulescdelc1kept ü"},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_markdown_cell(c.text), c.escaped) << c.text;
}

TEST_F(TuningReportTest, SavesToANewMarkdownFileOnly) {
  record_fixed_state();
  dialog->answers = {std::nullopt,
                     location("report.md"),
                     location("report.md"),
                     location("SECOND.MD"),
                     location("notes.txt"),
                     location("a:b.md"),
                     "https://example.com/report.md",
                     "file://" + location("from-url.md")};

  // The order of the scripted answers fixes each result below: cancelled, saved, exists, saved,
  // not Markdown twice, not local, and saved from a file URL.
  EXPECT_EQ(call("save_kavrin_report"), success("false"));  // cancelled
  EXPECT_FALSE(fs::exists(files.path() / "report.md"));
  EXPECT_EQ(call("save_kavrin_report"), success("true"));
  const std::string saved = read_text(files.path() / "report.md");
  EXPECT_EQ(saved, preview());
  EXPECT_EQ(call("save_kavrin_report"), failure(kExists));
  EXPECT_EQ(read_text(files.path() / "report.md"), saved);
  // SECOND.MD is accepted: the extension check ignores case.
  EXPECT_EQ(call("save_kavrin_report"), success("true"));
  EXPECT_EQ(call("save_kavrin_report"), failure(kNotMarkdown));
  // a:b.md is refused on every system, like notes.txt.
  EXPECT_EQ(call("save_kavrin_report"), failure(kNotMarkdown));
  EXPECT_EQ(call("save_kavrin_report"), failure("Choose a local Markdown file for this report."));
#ifndef _WIN32
  // Outside Windows, a file URL built from the scratch path is saved at that path with the same
  // text.
  EXPECT_EQ(call("save_kavrin_report"), success("true"));
  EXPECT_EQ(read_text(files.path() / "from-url.md"), saved);
#endif

  ASSERT_FALSE(dialog->requests.empty());
  // The dialog is asked for a fixed title, one Markdown filter for md, the default file name and
  // "main".
  EXPECT_EQ(dialog->requests[0], (host::SaveDialogRequest{"Save Zintrel tuning report",
                                                          {{"Markdown", {"md"}}},
                                                          "zintrel-tuning-report.md",
                                                          "main"}));
  // A report that cannot be built shows no dialog.
  const std::size_t shown = dialog->requests.size();
  // The comparison is checked before the dialog is shown. Naming the same profile twice fails
  // without adding a request.
  EXPECT_EQ(call("save_kavrin_report", R"({"comparison":["Left","Left"]})"),
            failure("Choose two different saved profiles to compare."));
  EXPECT_EQ(dialog->requests.size(), shown);
}

// The extension test must see the name the system would create: decoded, evil%00.md would be
// created as evil. A control character anywhere in the location is refused before any write.
TEST_F(TuningReportTest, ALocationHoldingAControlCharacterIsNoMarkdownFile) {
  // file:///C:/... on Windows, file:///tmp/... elsewhere.
  const std::u8string folder = files.path().generic_u8string();
  std::string folder_url = "file://" + std::string(folder.begin(), folder.end());
#ifdef _WIN32
  folder_url.insert(7, "/");
#endif
  // Decoded, these locations hold NUL, line feed and unit separator in the name, 0x01 in the
  // folder part, and a literal tab. So the check covers the whole location, not just the file
  // name.
  const std::string locations[] = {
      folder_url + "/evil%00.md",
      folder_url + "/line%0Abreak.md",
      folder_url + "/unit%1Fsep.md",
      folder_url + "%01/r.md",
      location(std::string("tab\tname.md")),
  };
  for (const std::string& answer : locations) {
    SCOPED_TRACE(answer);
    dialog->answers = {answer};
    EXPECT_EQ(call("save_kavrin_report"), failure(kNotMarkdown));
  }
  // None of the refused saves created anything in the folder.
  EXPECT_TRUE(fs::is_empty(files.path()));
  // %20 decodes to a space, which is no control character, so the file is created under its
  // decoded name.
  dialog->answers = {folder_url + "/fine%20name.md"};
  EXPECT_EQ(call("save_kavrin_report"), success("true"));
  EXPECT_TRUE(fs::exists(files.path() / "fine name.md"));
}

TEST_F(TuningReportTest, WithoutADialogServiceTheSaveAnswersAnError) {
  // An empty pointer registered as the service leaves the save with no dialog to call.
  app().states().manage(std::shared_ptr<host::SaveDialogService>());
  EXPECT_EQ(call("save_kavrin_report"),
            failure("the save dialog is not available in this window host"));
}

TEST(WriteTuningReport, AFailedWriteSaysSoAndKeepsThePartialFile) {
  testing::TempDir dir;
  const fs::path path = dir.path() / "report.md";
  // The report is 9 bytes, and the helper writes half of it, 4 bytes ("# Re"), before failing. The
  // partial file stays.
  EXPECT_EQ(write_tuning_report(path, "# Report\n", testing::write_half_then_fail).error(),
            "The report could not be saved completely. A partial file may remain; choose a new "
            "file name and try again.");
  EXPECT_EQ(read_text(path), "# Re");
  // The partial file now counts as an existing file, so a second write to the same path is
  // refused.
  EXPECT_EQ(write_tuning_report(path, "# Report\n").error(), kExists);
  EXPECT_EQ(write_tuning_report("relative.md", "x").error(), kNotMarkdown);
  // A name that is only the extension is refused as not Markdown.
  EXPECT_EQ(write_tuning_report(dir.path() / ".md", "x").error(), kNotMarkdown);
  // A missing parent folder is not created, so the write fails with a message of its own.
  EXPECT_EQ(write_tuning_report(dir.path() / "missing" / "r.md", "x").error(),
            "The report could not be created at the selected location. Choose another folder or "
            "file name.");
}

}  // namespace
}  // namespace zintrel
