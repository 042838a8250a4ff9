// The tuning report: a short Markdown document of the tweaks recorded as applied and, on
// request, how two saved profiles differ. Meant to be shared, so it holds no date, no profile
// names, no paths and no earlier Windows values, and every catalogue text is escaped.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/tweak_catalog.h"
#include "common/result.h"
#include "host/app_handle.h"
#include "host/save_dialog.h"
#include "platform/files.h"
#include "profiles/profile_comparison.h"

namespace zintrel {

// One table cell: tab, CR and LF become a space; &, < and > their entities; * [ \ ] _ ` | get a
// backslash before them; other control characters (U+0000–U+001F, U+007F–U+009F) are dropped.
std::string escape_markdown_cell(std::string_view text);

// Appends the table of the descriptors (name, id, category), or "None." for none, and an empty
// line after it.
void write_report_table(const std::vector<const TweakDescriptor*>& rows, std::string& out);

// The report of a catalogue, with the comparison section when one is given.
std::string render_tuning_report(const std::vector<TweakDescriptor>& catalogue,
                                 const std::optional<ProfileComparison>& comparison);

// Lists the catalogue (list_tweaks), runs the comparison when one is requested, and renders the
// report. Fails with the first failing step's text; never a partial report.
[[nodiscard]] Result<std::string> build_tuning_report(
    const host::AppHandle& app, const std::filesystem::path& data_dir,
    const std::optional<ComparisonRequest>& request);

// The local path of a location the save dialog gave: a path as it is, a `file:` URL as its path
// (a host other than localhost gives a network-share path). Any other URL fails with "Choose a
// local Markdown file for this report.".
[[nodiscard]] Result<std::filesystem::path> report_location_to_path(std::string_view location);

// The dialog the report's save shows: its title, its one filter and the proposed name.
host::SaveDialogRequest tuning_report_dialog();

// Builds the report (a failure answers before any dialog), asks the host's save dialog for a
// file, builds the report again so the file has the state after the dialog, and writes it.
// Gives false when the user cancelled. Fails when the host registered no save dialog.
[[nodiscard]] Result<bool> save_tuning_report(host::AppHandle& app,
                                              const std::optional<ComparisonRequest>& request);

// Writes the report to a new file at `path`, which must be absolute, hold no control character
// (U+0000 to U+001F) and end in `.md` (any ASCII case) with no colon in its UTF-8 file name. An
// existing file is never replaced. A failed write leaves the partial file where it is. `write`
// is the test seam of the write.
[[nodiscard]] Status write_tuning_report(const std::filesystem::path& path, std::string_view text,
                                         const platform::ContentWriter& write = {});

}  // namespace zintrel
