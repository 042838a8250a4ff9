// Structured exceptions nobody handled, and system libraries loaded late that fail to load. C++
// exceptions never get here: an uncaught one ends in std::terminate, which the crash reporter
// watches itself.
#include "platform/fatal_faults.h"

#include <atomic>

#include "platform/fault_text.h"
#include "platform/win32/win32_support.h"

// After windows.h, whose types it uses.
#include <delayimp.h>

namespace zintrel::platform {
namespace {

using fault_text::append;
using fault_text::append_decimal;
using fault_text::append_hex8;

// Stack the system keeps back when a thread overflows, so that the filter and the callback
// (which writes a crash report) still have room to run.
constexpr ULONG kStackGuarantee = 64 * 1024;

// The fresh stack a stack overflow's callback runs on.
constexpr SIZE_T kOverflowStackSize = 256 * 1024;

std::atomic<FatalFaultCallback> g_callback{nullptr};

const char* exception_name(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "access violation";
    case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "divide by zero";
    default: return nullptr;
  }
}

struct OverflowCall {
  FatalFaultCallback callback;
  const char* description;
  void* caller;
};

void WINAPI run_overflow_call(void* raw) {
  auto* call = static_cast<OverflowCall*>(raw);
  call->callback(call->description);
  ::SwitchToFiber(call->caller);  // a fiber must not return; the callback normally never does
}

// After a stack overflow the thread has only the guaranteed stack left (and under Wine, which
// ignores the guarantee, a few KiB), too little for a crash report. A fiber gives the callback a
// stack of its own while it stays on the faulting thread, whose thread-local state (its name)
// the callback reads. False when no fiber could be made.
bool call_on_fresh_stack(FatalFaultCallback callback, const char* description) {
  void* caller = ::ConvertThreadToFiber(nullptr);
  const bool converted = caller != nullptr;
  if (!converted) {
    if (::GetLastError() != ERROR_ALREADY_FIBER) return false;
// GCC takes the header's inline read of the thread block through %gs for an out-of-bounds access.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    caller = ::GetCurrentFiber();
#pragma GCC diagnostic pop
  }
  OverflowCall call{callback, description, caller};
  void* fiber = ::CreateFiberEx(0, kOverflowStackSize, 0, run_overflow_call, &call);
  if (fiber != nullptr) {
    ::SwitchToFiber(fiber);
    ::DeleteFiber(fiber);
  }
  if (converted) ::ConvertFiberToThread();
  return fiber != nullptr;
}

LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception != nullptr && exception->ExceptionRecord != nullptr
                         ? exception->ExceptionRecord->ExceptionCode
                         : 0;
  char description[80] = {};
  char* const end = description + sizeof description - 1;
  char* out = append(description, end, "unhandled exception 0x");
  out = append_hex8(out, end, code);
  if (const char* name = exception_name(code)) {
    out = append(out, end, " (");
    out = append(out, end, name);
    out = append(out, end, ")");
  }
  *out = '\0';
  const FatalFaultCallback callback = g_callback.load();
  if (callback == nullptr) return EXCEPTION_CONTINUE_SEARCH;
  if (code != EXCEPTION_STACK_OVERFLOW || !call_on_fresh_stack(callback, description)) {
    callback(description);
  }
  return EXCEPTION_CONTINUE_SEARCH;  // the system's usual end for the process
}

// A system library that the program loads when it first calls it (cmake/delay_load.cmake) cannot
// be loaded, or lacks the function called. The delay-load helper asks this hook first; without it
// the helper raises an exception of its own, which would say only its code.
FARPROC WINAPI on_delay_load_failure(unsigned notification, PDelayLoadInfo load) {
  const FatalFaultCallback callback = g_callback.load();
  if (callback == nullptr || load == nullptr || load->szDll == nullptr) return nullptr;
  char description[256] = {};
  char* const end = description + sizeof description - 1;
  char* out = description;
  if (notification == dliFailLoadLib) {
    out = append(out, end, "could not load ");
    out = append(out, end, load->szDll);
    out = append(out, end, " (error ");
    out = append_decimal(out, end, load->dwLastError);
    out = append(out, end, ")");
  } else if (notification == dliFailGetProc) {
    out = append(out, end, load->szDll);
    out = append(out, end, " has no function ");
    if (load->dlp.fImportByName) {
      out = append(out, end, load->dlp.szProcName);
    } else {
      out = append(out, end, "#");
      out = append_decimal(out, end, load->dlp.dwOrdinal);
    }
  } else {
    return nullptr;
  }
  *out = '\0';
  callback(description);
  return nullptr;
}

}  // namespace

void install_fatal_fault_handler(FatalFaultCallback callback) {
  g_callback.store(callback);
  prepare_thread_for_fatal_faults();
  ::SetUnhandledExceptionFilter(on_unhandled_exception);
}

void prepare_thread_for_fatal_faults() {
  ULONG guarantee = kStackGuarantee;
  ::SetThreadStackGuarantee(&guarantee);
}

}  // namespace zintrel::platform

// The helper's hook, which it reads by this name.
PfnDliHook __pfnDliFailureHook2 = zintrel::platform::on_delay_load_failure;
