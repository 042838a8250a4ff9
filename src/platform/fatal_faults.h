// Seam for faults the C++ runtime cannot report itself: fatal signals on POSIX, unhandled
// structured exceptions on Windows, and there a system library loaded late (cmake/delay_load.cmake)
// that cannot be loaded or lacks the function called.
#pragma once

namespace zintrel::platform {

// Called on the faulting thread with a short description ("fatal signal 11 (SIGSEGV)",
// "unhandled exception 0xC0000005"). It must not return; if it does, the process ends with the
// fault's usual outcome.
using FatalFaultCallback = void (*)(const char* description);

// Installs `callback` for fatal faults of every thread, with an alternate stack on POSIX so that
// a stack overflow is reported too. Calling it again replaces the callback.
void install_fatal_fault_handler(FatalFaultCallback callback);

// Gives the calling thread an alternate signal stack (POSIX); threads started through
// platform::Thread get one automatically. Does nothing where not needed.
void prepare_thread_for_fatal_faults();

}  // namespace zintrel::platform
