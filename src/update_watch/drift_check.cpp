#include "update_watch/drift_check.h"

#include "crash/crash_reporter.h"
#include "paths/data_dir.h"
#include "platform/process.h"
#include "platform/standard_streams.h"

namespace zintrel {

void run_check_drift() {
  install_crash_reporter(app_data_dir_from_env(), "elevated");
  // Stands in until the update watch is built.
  platform::write_standard_error("the drift check is not available in this version of Zintrel\n");
  platform::exit_process_now(1);
}

}  // namespace zintrel
