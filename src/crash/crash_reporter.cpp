#include "crash/crash_reporter.h"

#include "common/time.h"
#include "common/version.h"
#include "crash/crash_log.h"

namespace zintrel {

void record_panic(const std::filesystem::path& folder, const std::string& label,
                  const PanicInfo& info) {
  const CrashReport report =
      build_crash_report(label, info.message.value_or("panic with a non-text payload"),
                         info.location, info.thread, unix_seconds_now(), kVersion);
  (void)append_crash_report(folder, report);
}

void install_crash_reporter(std::filesystem::path folder, std::string label) {
  // The previous hook is captured by the new one, so the chain runs newest first and the
  // report is in the log before the default hook writes to standard error.
  auto previous = std::make_shared<PanicHook>();
  *previous = set_panic_hook(
      [folder = std::move(folder), label = std::move(label), previous](const PanicInfo& info) {
        record_panic(folder, label, info);
        if (*previous) (*previous)(info);
      });
}

}  // namespace zintrel
