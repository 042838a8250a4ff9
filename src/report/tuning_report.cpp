#include "report/tuning_report.h"

#include <algorithm>
#include <utility>

#include "catalog/tweak_category.h"
#include "common/hex.h"
#include "common/text.h"
#include "common/utf.h"
#include "common/version.h"
#include "paths/data_dir.h"
#include "tweak_list/tweak_list.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kScope =
    "This is a point-in-time summary of Zintrel's saved configuration records. A recorded entry "
    "means a recovery snapshot exists; it can also represent an incomplete change awaiting "
    "recovery. It does not prove that a change completed, remains active in Windows, or "
    "improved performance. This report contains no FPS, frame-time, DPC latency, or "
    "before-and-after measurements.";
constexpr std::string_view kComparisonIntro =
    "Profile A and Profile B refer to the two selected saved profiles. Their names are omitted "
    "for privacy. This comparison covers tweak IDs only; profiles do not contain the original "
    "Windows values or performance measurements.";
constexpr std::string_view kPrivacy =
    "This report omits account details, hardware identifiers, profile names, local file paths, "
    "and original registry or network values. Review it before sharing.";
constexpr std::string_view kNotMarkdownFile = "Choose a Markdown file with the .md extension.";
constexpr std::string_view kNotLocalFile = "Choose a local Markdown file for this report.";

void line(std::string& out, std::string_view text = {}) {
  out.append(text);
  out.push_back('\n');
}

bool is_dropped_control(long code_point) {
  return (code_point >= 0 && code_point <= 0x1F) || (code_point >= 0x7F && code_point <= 0x9F);
}

void write_section(const std::string& title, const std::vector<std::string>& ids,
                   const std::vector<TweakDescriptor>& catalogue, std::string& out) {
  line(out, "### " + title + " (" + std::to_string(ids.size()) + ")");
  line(out);
  std::vector<const TweakDescriptor*> rows;
  for (const std::string& id : ids) {
    const auto it = std::find_if(catalogue.begin(), catalogue.end(),
                                 [&](const TweakDescriptor& tweak) { return tweak.id == id; });
    if (it != catalogue.end()) rows.push_back(&*it);
  }
  write_report_table(rows, out);
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '%') {
      out.push_back(text[at]);
      continue;
    }
    if (at + 2 >= text.size()) return std::nullopt;
    const int high = hex_digit_value(text[at + 1]);
    const int low = hex_digit_value(text[at + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    at += 2;
  }
  return out;
}

// `scheme:` of at least two characters; one letter and a colon is a drive.
std::optional<std::string_view> url_scheme(std::string_view location) {
  const std::size_t colon = location.find(':');
  if (colon == std::string_view::npos || colon < 2) return std::nullopt;
  const std::string_view scheme = location.substr(0, colon);
  const auto is_scheme_char = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
  };
  const bool letter_first =
      (scheme[0] >= 'a' && scheme[0] <= 'z') || (scheme[0] >= 'A' && scheme[0] <= 'Z');
  if (!letter_first || !std::all_of(scheme.begin(), scheme.end(), is_scheme_char)) {
    return std::nullopt;
  }
  return scheme;
}

bool has_markdown_extension(const std::string& file_name) {
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  return equals_ignoring_ascii_case(std::string_view(file_name).substr(dot + 1), "md");
}

}  // namespace

std::string escape_markdown_cell(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char decoded = decode_utf8_char(text, at);
    const std::string_view character = text.substr(at, decoded.length);
    at += decoded.length;
    switch (decoded.code_point) {
      case '\t':
      case '\n':
      case '\r': out.push_back(' '); continue;
      case '&': out.append("&amp;"); continue;
      case '<': out.append("&lt;"); continue;
      case '>': out.append("&gt;"); continue;
      case '*':
      case '[':
      case '\\':
      case ']':
      case '_':
      case '`':
      case '|': out.push_back('\\'); break;
      default:
        if (is_dropped_control(decoded.code_point)) continue;
    }
    out.append(character);
  }
  return out;
}

void write_report_table(const std::vector<const TweakDescriptor*>& rows, std::string& out) {
  if (rows.empty()) {
    line(out, "None.");
    line(out);
    return;
  }
  line(out, "| Tweak | ID | Category |");
  line(out, "| --- | --- | --- |");
  for (const TweakDescriptor* row : rows) {
    line(out, "| " + escape_markdown_cell(row->name) + " | " + escape_markdown_cell(row->id) +
                  " | " + escape_markdown_cell(tweak_category_name(row->category)) + " |");
  }
  line(out);
}

std::string render_tuning_report(const std::vector<TweakDescriptor>& catalogue,
                                 const std::optional<ProfileComparison>& comparison) {
  std::vector<const TweakDescriptor*> recorded;
  for (const TweakDescriptor& tweak : catalogue) {
    if (tweak.applied) recorded.push_back(&tweak);
  }
  std::sort(recorded.begin(), recorded.end(),
            [](const TweakDescriptor* a, const TweakDescriptor* b) { return a->id < b->id; });

  std::string out;
  line(out, "# Zintrel tuning report");
  line(out);
  line(out, std::string("App version: ") + kVersion);
  line(out);
  line(out, "Recorded tweak entries: " + std::to_string(recorded.size()) + " of " +
                std::to_string(catalogue.size()) + " in this version's catalog.");
  line(out);
  line(out, "## Scope");
  line(out);
  line(out, kScope);
  line(out);
  line(out, "## Recorded settings");
  line(out);
  write_report_table(recorded, out);

  if (comparison) {
    line(out, "## Saved profile comparison");
    line(out);
    line(out, kComparisonIntro);
    line(out);
    write_section("In both profiles", comparison->common, catalogue, out);
    write_section("Only in Profile A", comparison->only_left, catalogue, out);
    write_section("Only in Profile B", comparison->only_right, catalogue, out);
    line(out, "Unknown IDs omitted: " + std::to_string(comparison->unknown_left_count) +
                  " from Profile A; " + std::to_string(comparison->unknown_right_count) +
                  " from Profile B. Counts refer to distinct IDs. Unknown entries cannot be "
                  "evaluated against this version's catalog.");
    line(out);
  }

  line(out, "## Privacy");
  line(out);
  line(out, kPrivacy);
  return out;
}

Result<std::string> build_tuning_report(const host::AppHandle& app, const fs::path& data_dir,
                                        const std::optional<ComparisonRequest>& request) {
  Result<std::vector<TweakDescriptor>> catalogue = list_tweaks(app);
  if (!catalogue.ok()) return Fail(std::move(catalogue).error());
  std::optional<ProfileComparison> comparison;
  if (request) {
    Result<ProfileComparison> compared = compare_saved_profiles(data_dir, *request, *catalogue);
    if (!compared.ok()) return Fail(std::move(compared).error());
    comparison = std::move(*compared);
  }
  return render_tuning_report(*catalogue, comparison);
}

Result<fs::path> report_location_to_path(std::string_view location) {
  const std::optional<std::string_view> scheme = url_scheme(location);
  if (!scheme) return path_from_utf8(location);
  if (!equals_ignoring_ascii_case(*scheme, "file")) return Fail(kNotLocalFile);
  std::string_view rest = location.substr(scheme->size() + 1);
  if (!rest.starts_with("//")) return Fail(kNotLocalFile);
  rest.remove_prefix(2);
  const std::size_t slash = rest.find('/');
  const std::string_view host = rest.substr(0, slash);
  const std::string_view encoded =
      slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  std::optional<std::string> decoded = percent_decode(encoded);
  if (!decoded || decoded->empty()) return Fail(kNotLocalFile);
  if (!host.empty() && !equals_ignoring_ascii_case(host, "localhost")) {
    return path_from_utf8("//" + std::string(host) + *decoded);
  }
#ifdef _WIN32
  // file:///C:/folder/report.md names C:/folder/report.md.
  if (decoded->size() >= 3 && (*decoded)[0] == '/' && (*decoded)[2] == ':') decoded->erase(0, 1);
#endif
  return path_from_utf8(*decoded);
}

host::SaveDialogRequest tuning_report_dialog() {
  return {.title = "Save Zintrel tuning report",
          .filters = {{"Markdown", {"md"}}},
          .proposed_file_name = "zintrel-tuning-report.md",
          .owner_window = "main"};
}

Result<bool> save_tuning_report(host::AppHandle& app,
                                const std::optional<ComparisonRequest>& request) {
  Result<fs::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return Fail(std::move(data_dir).error());
  // Only a check: the file gets the text built after the dialog closes.
  if (auto check = build_tuning_report(app, *data_dir, request); !check.ok()) {
    return Fail(std::move(check).error());
  }
  const std::shared_ptr<host::SaveDialogService> dialog =
      app.states().get<host::SaveDialogService>();
  if (!dialog) return Fail("the save dialog is not available in this window host");
  Result<host::SaveDialogAnswer> answer = dialog->show_save_dialog(tuning_report_dialog());
  if (!answer.ok()) return Fail(std::move(answer).error());
  if (answer->cancelled()) return false;
  Result<fs::path> path = report_location_to_path(*answer->location);
  if (!path.ok()) return Fail(std::move(path).error());
  Result<std::string> text = build_tuning_report(app, *data_dir, request);
  if (!text.ok()) return Fail(std::move(text).error());
  if (auto written = write_tuning_report(*path, *text); !written.ok()) {
    return Fail(std::move(written).error());
  }
  return true;
}

Status write_tuning_report(const fs::path& path, std::string_view text,
                           const platform::ContentWriter& write) {
  const std::string file_name = path_to_utf8(path.filename());
  // A control character anywhere, a NUL above all, would leave the extension test looking at
  // another name than the system creates: evil\0.md would become evil.
  if (!path.is_absolute() || path_holds_control_character(path) || !is_valid_utf8(file_name) ||
      file_name.find(':') != std::string::npos || !has_markdown_extension(file_name)) {
    return Fail(kNotMarkdownFile);
  }
  auto file = platform::File::open(platform::verbatim_path(path),
                                   {.access = platform::Access::write,
                                    .disposition = platform::Disposition::create_new,
                                    .follow_links = false});
  if (!file.ok()) {
    if (file.error().code == 80 || file.error().code == 183) {
      return Fail("A file already exists at that location. Choose a new file name.");
    }
    return Fail(
        "The report could not be created at the selected location. Choose another folder or "
        "file name.");
  }
  auto written = write ? write(*file, text) : file->write_all(text);
  if (written.ok()) written = file->flush();
  if (!written.ok()) {
    return Fail(
        "The report could not be saved completely. A partial file may remain; choose a new file "
        "name and try again.");
  }
  return Ok();
}

}  // namespace zintrel
