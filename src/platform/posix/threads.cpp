#include "platform/threads.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>

#include "common/thread_name.h"
#include "platform/error_messages.h"
#include "platform/fatal_faults.h"
#include "platform/posix/errno_error.h"

namespace zintrel::platform {
namespace {

constexpr std::uint32_t kNotEnoughMemory = 8;
constexpr std::size_t kOsNameLimit = 15;  // Linux keeps 16 bytes with the terminator

struct StartData {
  std::string name;
  std::function<void()> body;
};

// Cut at a character boundary so the OS never shows half a UTF-8 sequence.
std::string os_thread_name(const std::string& name) {
  if (name.size() <= kOsNameLimit) return name;
  std::size_t cut = kOsNameLimit;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

// An exception escaping the body is a panic: noexcept sends it to std::terminate here, on the
// thread that threw, where the crash reporter can see it.
void run_body(const std::function<void()>& body) noexcept { body(); }

void* thread_main(void* raw) {
  const std::unique_ptr<StartData> start(static_cast<StartData*>(raw));
  prepare_thread_for_fatal_faults();
  pthread_setname_np(pthread_self(), os_thread_name(start->name).c_str());
  set_current_thread_name(start->name);
  run_body(start->body);
  return nullptr;
}

std::size_t usable_stack_size(std::size_t requested) {
  const long page = ::sysconf(_SC_PAGESIZE);
  const std::size_t page_size = page > 0 ? static_cast<std::size_t>(page) : 4096;
  std::size_t size = (requested + page_size - 1) / page_size * page_size;
  if (size < static_cast<std::size_t>(PTHREAD_STACK_MIN)) size = PTHREAD_STACK_MIN;
  return size;
}

class ThreadAttributes {
 public:
  ThreadAttributes() { pthread_attr_init(&attributes_); }
  ~ThreadAttributes() { pthread_attr_destroy(&attributes_); }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  pthread_attr_t* get() { return &attributes_; }

 private:
  pthread_attr_t attributes_;
};

SystemError thread_error(int rc) {
  // EAGAIN here means the system is out of threads or memory, not a lock conflict.
  return rc == EAGAIN ? windows_error(kNotEnoughMemory) : errno_error(rc);
}

}  // namespace

struct Thread::Impl {
  pthread_t id;
};

Thread::Thread() = default;
Thread::Thread(Thread&&) noexcept = default;

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    if (joinable()) detach();
    impl_ = std::move(other.impl_);
  }
  return *this;
}

Thread::~Thread() {
  if (joinable()) detach();
}

SysResult<Thread> Thread::spawn(std::string name, std::size_t stack_size,
                                std::function<void()> body) {
  ThreadAttributes attributes;
  if (stack_size != 0) {
    if (int rc = pthread_attr_setstacksize(attributes.get(), usable_stack_size(stack_size))) {
      return Fail(thread_error(rc));
    }
  }
  auto start = std::make_unique<StartData>(StartData{std::move(name), std::move(body)});
  pthread_t id;
  if (int rc = pthread_create(&id, attributes.get(), thread_main, start.get())) {
    return Fail(thread_error(rc));
  }
  start.release();  // the thread owns it now
  Thread thread;
  thread.impl_ = std::make_unique<Impl>(Impl{id});
  return thread;
}

void Thread::join() {
  if (!impl_) return;
  pthread_join(impl_->id, nullptr);
  impl_.reset();
}

void Thread::detach() {
  if (!impl_) return;
  pthread_detach(impl_->id);
  impl_.reset();
}

bool Thread::joinable() const { return impl_ != nullptr; }

}  // namespace zintrel::platform
