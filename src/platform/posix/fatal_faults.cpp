// Fatal signals, reported from an alternate stack so that a stack overflow is reported too.
#include "platform/fatal_faults.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/fault_text.h"

namespace zintrel::platform {
namespace {

using fault_text::append;
using fault_text::append_decimal;

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Room for the callback: it writes a crash report, more than the bare minimum a handler needs.
constexpr std::size_t kAltStackSize = 256 * 1024;

std::atomic<FatalFaultCallback> g_callback{nullptr};

const char* signal_name(int signal_number) {
  switch (signal_number) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "unknown";
  }
}

void on_fatal_signal(int signal_number) {
  char description[64] = {};
  char* const end = description + sizeof description - 1;
  char* out = append(description, end, "fatal signal ");
  out = append_decimal(out, end, static_cast<std::uint32_t>(signal_number));
  out = append(out, end, " (");
  out = append(out, end, signal_name(signal_number));
  out = append(out, end, ")");
  *out = '\0';
  if (FatalFaultCallback callback = g_callback.load()) callback(description);
  // SA_RESETHAND restored the default action: the signal, blocked until we return, then ends
  // the process as it would have without us (a re-executed faulting instruction does the same).
  ::raise(signal_number);
}

// The calling thread's alternate signal stack, released when the thread ends.
class AltStack {
 public:
  AltStack() = default;
  ~AltStack() {
    if (memory_ == nullptr) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    ::munmap(memory_, mapped_size_);
  }
  AltStack(const AltStack&) = delete;
  AltStack& operator=(const AltStack&) = delete;

  void install() {
    if (memory_ != nullptr) return;
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) {
      return;  // somebody else gave this thread one already
    }
    const long page_size = ::sysconf(_SC_PAGESIZE);
    const std::size_t guard = page_size > 0 ? static_cast<std::size_t>(page_size) : 4096;
    std::size_t size = kAltStackSize;
    const long minimum = ::sysconf(_SC_SIGSTKSZ);
    if (minimum > 0 && static_cast<std::size_t>(minimum) > size) {
      size = static_cast<std::size_t>(minimum);
    }
    void* memory = ::mmap(nullptr, size + guard, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return;
    // A guard page below, so that overrunning the alternate stack faults instead of writing
    // over whatever lies beneath it.
    ::mprotect(memory, guard, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(memory) + guard;
    stack.ss_size = size;
    if (::sigaltstack(&stack, nullptr) != 0) {
      ::munmap(memory, size + guard);
      return;
    }
    memory_ = memory;
    mapped_size_ = size + guard;
  }

 private:
  void* memory_ = nullptr;
  std::size_t mapped_size_ = 0;
};

thread_local AltStack t_alt_stack;

}  // namespace

void install_fatal_fault_handler(FatalFaultCallback callback) {
  g_callback.store(callback);
  prepare_thread_for_fatal_faults();
  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  for (const int signal_number : kFatalSignals) ::sigaction(signal_number, &action, nullptr);
}

void prepare_thread_for_fatal_faults() { t_alt_stack.install(); }

}  // namespace zintrel::platform
