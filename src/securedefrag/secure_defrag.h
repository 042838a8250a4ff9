// The secure defragmentation of one drive: defrag first analyses it, then defragments it (an
// HDD) or retrims it (any other drive), and every line defrag prints goes to the pages as live
// progress. Needs administrator rights: in process when the program has them, the records then
// sent as events; otherwise in an elevated instance that rewrites `defrag_progress.json` for
// every record, which a poller of the window application turns into the same events, and that
// hands its outcome back through `last_diskopt_result.json`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "elevation/elevated_action.h"
#include "elevation/elevation_access.h"
#include "handover/elevated_job.h"
#include "host/app_handle.h"
#include "securedefrag/defrag_records.h"
#include "system_tools/output_segments.h"

namespace zintrel {

inline constexpr char kDefragProgressFileName[] = "defrag_progress.json";
inline constexpr char kDefragProgressEvent[] = "secure-defrag-progress";

// Where the progress records of one run go: the progress file or the pages.
using DefragSink = ProgressSink<DefragProgress>;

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

// The command's body. Errors before anything runs: "could not resolve the app data folder: "
// and the cause, "invalid drive designator: " and the input. When elevated: the run in process,
// its records sent as "secure-defrag-progress", and the "secure-defrag" audit entry. Otherwise
// one elevated instance `--elevated-securedefrag <designator>` with the progress poller; the
// launcher's text, the result file's read error or the JSON reader's text is the answer when
// that fails. A disk optimisation started meanwhile waits for the result file until this run
// has read and deleted it.
[[nodiscard]] Result<DefragOutcome> secure_defrag(host::AppHandle& app, std::string_view drive,
                                                  const ElevationAccess& elevation = {});

// The elevated instance's row of `--elevated-securedefrag`: the payload normalised, the run
// rewriting `defrag_progress.json` of the data folder with each record, the "secure-defrag"
// entry with the designator as its target and, on success, the outcome written as compact JSON
// over `last_diskopt_result.json` there.
ElevatedOperation secure_defrag_row();

}  // namespace zintrel
