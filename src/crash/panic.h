// Panics: the program's unrecoverable internal errors. A panic is an uncaught exception, a call
// of std::terminate or a fatal fault (signal, unhandled structured exception). The installed
// panic hooks run on the faulting thread, and the process then ends with exit code 101.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <source_location>
#include <string>

namespace zintrel {

inline constexpr int kPanicExitCode = 101;

// What a panic hook learns of a panic.
struct PanicInfo {
  std::optional<std::string> message;  // nullopt when the payload was not a text
  std::string location;                // "file:line", or "<unknown>" where nobody said
  std::string thread;                  // the panicking thread's name
};

// An exception that carries where it was raised, so the report can say "file:line".
class Panic : public std::exception {
 public:
  Panic(std::string message, std::source_location where);
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& location() const { return location_; }

 private:
  std::string message_;
  std::string location_;
};

// Raises a panic with the caller's source location.
[[noreturn]] void panic(std::string message,
                        std::source_location where = std::source_location::current());

// "file:line" of a source location, the file relative to the source tree.
std::string format_location(const std::source_location& where);

using PanicHook = std::function<void(const PanicInfo&)>;

// Replaces the process's panic hook, returning the one it replaces (at first the default hook,
// which writes "thread '<name>' panicked at <location>:" and the message to standard error).
// The first call also routes std::terminate and fatal faults to the hooks.
PanicHook set_panic_hook(PanicHook hook);

// The panic information of the exception being handled, on the calling thread.
PanicInfo panic_info_for(std::exception_ptr exception);

// Runs the hooks for an exception caught at a boundary that keeps the process alive (a command
// task): it is recorded and reported like a panic, but the process goes on. Call it from within
// a catch block. Gives the panic's message ("panic with a non-text payload" for a non-text one).
std::string report_caught_panic();

}  // namespace zintrel
