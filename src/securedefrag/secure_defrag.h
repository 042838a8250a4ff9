// The secure defragmentation of one drive: defrag first analyses it, then defragments it (an
// HDD) or retrims it (any other drive), and every line defrag prints goes to the pages as live
// progress. Needs administrator rights: in process when the program has them, the records then
// sent as events; otherwise in an elevated instance that rewrites `defrag_progress.json` for
// every record, which a poller of the window application turns into the same events, and that
// hands its outcome back through `last_diskopt_result.json`.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "elevation/elevated_action.h"
#include "elevation/elevation_access.h"
#include "handover/progress_poller.h"
#include "host/app_handle.h"
#include "securedefrag/defrag_records.h"
#include "system_tools/output_segments.h"

namespace zintrel {

inline constexpr char kDefragProgressFileName[] = "defrag_progress.json";
inline constexpr char kDefragProgressEvent[] = "secure-defrag-progress";

// Where the progress records of one run go: the progress file or the pages.
using DefragSink = std::function<void(const DefragProgress&)>;

// The designator, "/A", "/V".
std::vector<std::string> defrag_analysis_arguments(std::string_view drive);
// The designator, then "/L" for the operation "retrim" and "/D" for any other, "/H", "/V".
std::vector<std::string> defrag_optimize_arguments(std::string_view drive,
                                                   std::string_view operation);

// Reads one phase's output to its end, segment by segment at carriage returns and line feeds.
// Each segment is decoded as UTF-8 (invalid sequences become U+FFFD) and trimmed; a blank one
// is dropped, any other line sent through the sink with its percentage and kept. Gives the
// lines, or "could not read defrag output: " and the system's text.
[[nodiscard]] Result<std::vector<std::string>> read_defrag_lines(OutputSegmentReader& reader,
                                                                 std::string_view drive,
                                                                 DefragPhase phase,
                                                                 const DefragSink& sink);

// Runs defrag once with `arguments` and gives its non-blank lines. Errors: "could not start
// defrag: ", "defrag produced no output stream", the read error above (defrag is then left to
// itself), "defrag did not exit cleanly: " and "defrag reported an error: " followed by the
// phase's last line (nothing after the blank when it printed none).
[[nodiscard]] Result<std::vector<std::string>> run_defrag_phase(
    std::string_view drive, const std::vector<std::string>& arguments, DefragPhase phase,
    const DefragSink& sink);

// The whole run on a designator that is checked again: analysis, then the operation the media
// type chooses, then the final record {optimize, drive, 100, last line, done}. An error in a
// phase ends the run with its text, and nothing further is sent.
[[nodiscard]] Result<DefragOutcome> run_secure_defrag(std::string_view drive,
                                                      const DefragSink& sink);

// The run with the file sink (the elevated instance) and with the event sink (in process).
[[nodiscard]] Result<DefragOutcome> secure_defrag_elevated(
    std::string_view drive, const std::filesystem::path& progress_path);
[[nodiscard]] Result<DefragOutcome> secure_defrag_in_process(std::string_view drive,
                                                             host::AppHandle& app);

// Writes the record over the progress file, never through a link planted there; a failure is
// dropped and the run goes on.
void write_defrag_progress(const std::filesystem::path& path, const DefragProgress& progress);

// Elevated side: writes the outcome as compact JSON over `last_diskopt_result.json` in
// `data_dir`, never through a link planted there.
[[nodiscard]] Status write_defrag_outcome(const std::filesystem::path& data_dir,
                                          const DefragOutcome& outcome);

// What the poller forwards: each new content of the progress file that reads as a
// DefragProgress, as "secure-defrag-progress".
ProgressFeed defrag_progress_feed(const std::filesystem::path& path);

// The command's body. Errors before anything runs: "could not resolve the app data folder: "
// and the cause, "invalid drive designator: " and the input. When elevated: the run in process
// and the "secure-defrag" audit entry. Otherwise one elevated instance `--elevated-securedefrag
// <designator>` with the progress poller; the launcher's text, the result file's read error or
// the JSON reader's text is the answer when that fails. A disk optimisation started meanwhile
// waits for the result file until this run has read and deleted it.
[[nodiscard]] Result<DefragOutcome> secure_defrag(host::AppHandle& app, std::string_view drive,
                                                  const ElevationAccess& elevation = {});

// The work of `--elevated-securedefrag`: the payload normalised, the run with the progress file
// of the instance's data folder and, on success, the outcome file to write.
ElevatedWorkOutcome run_elevated_securedefrag(const ElevatedRunContext& context,
                                              const std::string& payload);

}  // namespace zintrel
