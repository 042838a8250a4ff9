/*
 * Routes every fatal end of the process, an exception or call reaching std::terminate or a fatal
 * fault, into one replaceable hook and then exits with kPanicExitCode. The hook lives in a
 * mutex-guarded slot as a shared pointer, so a panic running the hook keeps its copy alive while
 * another thread swaps in a new one. std::terminate and faults reach the hooks only after the
 * first set_panic_hook call; report_caught_panic runs the same hook for an exception caught at a
 * boundary without ending the process.
 */
#include "crash/panic.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "common/thread_name.h"
#include "platform/fatal_faults.h"
#include "platform/process.h"
#include "platform/standard_streams.h"

namespace zintrel {
namespace {

constexpr char kNonTextPayload[] = "panic with a non-text payload";

void default_hook(const PanicInfo& info) {
  // Example: "thread 'main' panicked at src/a.cpp:12:" followed by the message on its own line, or
  // the non-text fallback when there is none.
  const std::string report = "thread '" + info.thread + "' panicked at " + info.location + ":\n" +
                             info.message.value_or(kNonTextPayload) + "\n";
  platform::write_standard_error(report);
}

// The process's one panic hook; installed at start-up, read on every panic.
struct HookSlot {
  std::mutex mutex;
  std::shared_ptr<const PanicHook> hook = std::make_shared<const PanicHook>(default_hook);
  // Set by the first set_panic_hook call, so the terminate and fault handlers are installed only
  // once.
  bool routed = false;
};

HookSlot& hook_slot() {
  static HookSlot slot;  // never destroyed before a late panic can read it
  return slot;
}

std::shared_ptr<const PanicHook> current_hook() {
  std::lock_guard lock(hook_slot().mutex);
  // The shared pointer is copied under the lock so the hook can run outside it; a hook that calls
  // set_panic_hook then does not deadlock.
  return hook_slot().hook;
}

// Set by the first panic that reaches run_hooks_and_end, for the rest of the process.
std::atomic<bool> g_ending{false};

[[noreturn]] void run_hooks_and_end(const PanicInfo& info) {
  // A panic inside a hook, or a second thread panicking meanwhile, must not loop or interleave.
  if (g_ending.exchange(true)) platform::exit_process_now(kPanicExitCode);
  // Only the first panicking thread gets here, and it runs the hook without holding the slot's
  // lock.
  if (auto hook = current_hook()) (*hook)(info);
  platform::exit_process_now(kPanicExitCode);
}

[[noreturn]] void on_terminate() {
  PanicInfo info = panic_info_for(std::current_exception());
  // With no exception in flight, std::terminate was called directly, so a fixed message replaces
  // the missing payload.
  if (!std::current_exception()) info.message = "the program ended itself through std::terminate";
  run_hooks_and_end(info);
}

void on_fatal_fault(const char* description) {
  // A fault carries no source location, so it is reported at "<unknown>" on the current thread.
  run_hooks_and_end(PanicInfo{std::string(description), "<unknown>", current_thread_name()});
}

std::string strip_source_root(const char* file) {
  // Builds map the source folder away (-ffile-prefix-map); keep any leftover absolute prefix
  // out of the report all the same.
  std::string path(file);
  // Keeps the path from the last "/src/" on: "/build/x/src/crash/panic.cpp" becomes
  // "src/crash/panic.cpp". "/src/" is tried before "/tests/", and a path with neither is kept
  // whole.
  if (const auto at = path.rfind("/src/"); at != std::string::npos) return path.substr(at + 1);
  if (const auto at = path.rfind("/tests/"); at != std::string::npos) return path.substr(at + 1);
  return path;
}

}  // namespace

Panic::Panic(std::string message, std::source_location where)
    : message_(std::move(message)), location_(format_location(where)) {}

void panic(std::string message, std::source_location where) {
  throw Panic(std::move(message), where);
}

std::string format_location(const std::source_location& where) {
  return strip_source_root(where.file_name()) + ":" + std::to_string(where.line());
}

PanicHook set_panic_hook(PanicHook hook) {
  HookSlot& slot = hook_slot();
  std::lock_guard lock(slot.mutex);
  // A copy of the old function is returned so the caller can chain to it from its new hook.
  PanicHook previous = *slot.hook;
  slot.hook = std::make_shared<const PanicHook>(std::move(hook));
  if (!slot.routed) {
    slot.routed = true;
    std::set_terminate(on_terminate);
    platform::install_fatal_fault_handler(on_fatal_fault);
  }
  return previous;
}

PanicInfo panic_info_for(std::exception_ptr exception) {
  PanicInfo info{std::nullopt, "<unknown>", current_thread_name()};
  if (!exception) return info;
  try {
    std::rethrow_exception(exception);
  } catch (const Panic& raised) {
    info.message = raised.what();
    info.location = raised.location();
  } catch (const std::exception& error) {
    info.message = error.what();
  } catch (const std::string& text) {
    info.message = text;
  } catch (const char* text) {
    info.message = std::string(text);
  } catch (...) {
  }
  return info;
}

std::string report_caught_panic() {
  const PanicInfo info = panic_info_for(std::current_exception());
  if (auto hook = current_hook()) (*hook)(info);
  // Unlike run_hooks_and_end, this neither sets g_ending nor exits, so a later panic still runs
  // the hooks.
  return info.message.value_or(kNonTextPayload);
}

}  // namespace zintrel
