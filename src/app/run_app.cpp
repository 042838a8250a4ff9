#include "app/run_app.h"

#include <optional>

#include "app/shared_states.h"
#include "commands/command_dispatcher.h"
#include "config/app_config.h"
#include "crash/crash_reporter.h"
#include "host/app_builder.h"
#include "paths/data_dir.h"
#include "platform/process.h"
#include "platform/standard_streams.h"
#include "platform/threads.h"
#include "tray/tray.h"

namespace zintrel {
namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// Building the context is deep recursion over generated tables, hence its own thread with a
// large stack. A panic there is recorded on that thread; start-up then stops with 101.
host::AppContext build_context_on_own_thread(host::AssetProvider assets) {
  std::optional<host::AppContext> context;
  bool panicked = false;
  auto thread = platform::Thread::spawn("generated-context", kContextStackBytes, [&] {
    try {
      context = build_app_context(std::move(assets));
    } catch (...) {
      (void)report_caught_panic();
      panicked = true;
    }
  });
  if (!thread.ok()) panic("unable to create thread with 8MiB stack: " + thread.error().text());
  thread->join();
  if (panicked || !context) {
    platform::write_standard_error(
        "building the generated application context panicked during creation\n");
    platform::exit_process_now(kPanicExitCode);
  }
  return std::move(*context);
}

}  // namespace

int run_app() {
  // 1-2. The crash reporter first, so that every later panic is recorded as the app's.
  install_crash_reporter(app_data_dir_from_env(), "app");
  return run_app_on(host::create_app_builder());
}

int run_app_on(std::unique_ptr<host::AppBuilder> builder) {
  // 3-4. The host's plugins.
  builder->add_plugin(host::Plugin::opener);
  builder->add_plugin(host::Plugin::dialog);
  builder->add_plugin(host::Plugin::updater);
  builder->add_plugin(host::Plugin::process);

  // 5. Shared states, with the runtime the asynchronous commands run on.
  register_shared_states(builder->states());

  // 6-8. Handlers.
  builder->on_window_event(hide_main_window_on_close);
  builder->setup(run_setup_hook);
  builder->invoke_handler(command_dispatcher);

  // 9. The context, with the embedded front end.
  host::AppContext context = build_context_on_own_thread(embedded_assets());

  // 10. The event loop, on this thread, until the application ends.
  auto ran = builder->run(std::move(context));
  if (!ran.ok()) panic("running the application failed: " + ran.error());
  return *ran;
}

}  // namespace zintrel
