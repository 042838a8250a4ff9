// Processes on POSIX. is_process_elevated lives with the simulated PC, which decides it.
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/error_messages.h"
#include "platform/posix/errno_error.h"

extern char** environ;

namespace zintrel::platform {
namespace fs = std::filesystem;
namespace {

constexpr std::uint32_t kInvalidParameter = 87;

class ScopedFd {
 public:
  ScopedFd() = default;
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() { reset(); }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  ScopedFd read_end;
  ScopedFd write_end;
};

// Close-on-exec on both ends, so that a child started meanwhile by another thread keeps none of
// them open; posix_spawn's dup2 hands the child its own ends without the flag.
SysStatus make_pipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return Fail(errno_error(errno));
  pipe.read_end.reset(fds[0]);
  pipe.write_end.reset(fds[1]);
  return {};
}

// Keeps a child that stops reading its input from killing us with SIGPIPE: the signal is blocked
// on this thread while writing and one raised meanwhile is taken off before unblocking.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&sigpipe_);
    sigaddset(&sigpipe_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &sigpipe_, &previous_);
  }
  ~SigpipeBlock() {
    if (raised_ && !was_pending_) {
      const timespec no_wait{};
      while (sigtimedwait(&sigpipe_, nullptr, &no_wait) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;
  void note_raised() { raised_ = true; }

 private:
  sigset_t sigpipe_;
  sigset_t previous_;
  bool was_pending_ = false;
  bool raised_ = false;
};

std::string_view entry_name(std::string_view entry) {
  return entry.substr(0, entry.find('='));
}

SysResult<std::vector<std::string>> child_environment(const ChildOptions& options) {
  std::vector<std::string> entries;
  if (!options.clear_environment) {
    for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  }
  for (const auto& [name, value] : options.environment) {
    if (name.empty() || name.find('=') != std::string::npos) {
      return Fail(windows_error(kInvalidParameter));
    }
    std::erase_if(entries, [&](const std::string& e) { return entry_name(e) == name; });
    if (value) entries.push_back(name + "=" + *value);
  }
  return entries;
}

std::vector<char*> null_terminated(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// The child starts with no blocked signals and SIGPIPE at its default, whatever this thread
// and process chose for themselves.
int set_clean_signals(posix_spawnattr_t* attributes) {
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  if (int rc = posix_spawnattr_setsigmask(attributes, &none)) return rc;
  if (int rc = posix_spawnattr_setsigdefault(attributes, &defaults)) return rc;
  return posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

// Feeds the child's input and drains both outputs together, so that a child blocked writing one
// stream while we write or read another never stalls either side.
class ChildIo {
 public:
  ChildIo(ScopedFd& input, ScopedFd& output, ScopedFd& error, std::string_view to_write)
      : input_(input), output_(output), error_(error), to_write_(to_write) {}

  SysStatus run(ChildOutcome& outcome) {
    SigpipeBlock sigpipe;
    if (to_write_.empty()) input_.reset();
    if (input_.is_open() && ::fcntl(input_.get(), F_SETFL, O_NONBLOCK) != 0) {
      return Fail(errno_error(errno));
    }
    while (input_.is_open() || output_.is_open() || error_.is_open()) {
      pollfd fds[3];
      ScopedFd* owners[3];
      nfds_t count = 0;
      for (ScopedFd* fd : {&input_, &output_, &error_}) {
        if (!fd->is_open()) continue;
        owners[count] = fd;
        fds[count++] = pollfd{fd->get(), static_cast<short>(fd == &input_ ? POLLOUT : POLLIN), 0};
      }
      if (::poll(fds, count, -1) < 0) {
        if (errno == EINTR) continue;
        return Fail(errno_error(errno));
      }
      for (nfds_t i = 0; i < count; ++i) {
        if (fds[i].revents == 0) continue;
        if (owners[i] == &input_) {
          write_some(sigpipe);
        } else if (auto r = read_some(*owners[i], owners[i] == &output_ ? outcome.standard_output
                                                                        : outcome.standard_error);
                   !r.ok()) {
          return r;
        }
      }
    }
    return {};
  }

 private:
  // A child that ends or closes its input before taking all of it is not a failure of ours.
  void write_some(SigpipeBlock& sigpipe) {
    const ssize_t written = ::write(input_.get(), to_write_.data(), to_write_.size());
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) return;
      if (errno == EPIPE) sigpipe.note_raised();
      input_.reset();
      return;
    }
    to_write_.remove_prefix(static_cast<std::size_t>(written));
    if (to_write_.empty()) input_.reset();
  }

  static SysStatus read_some(ScopedFd& fd, std::string& into) {
    char buffer[64 * 1024];
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) return {};
      return Fail(errno_error(errno));
    }
    if (got == 0) {
      fd.reset();
    } else {
      into.append(buffer, static_cast<std::size_t>(got));
    }
    return {};
  }

  ScopedFd& input_;
  ScopedFd& output_;
  ScopedFd& error_;
  std::string_view to_write_;
};

SysResult<std::int32_t> wait_for_exit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Fail(errno_error(errno));
  }
  if (WIFEXITED(status)) return static_cast<std::int32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return -static_cast<std::int32_t>(WTERMSIG(status));
  return static_cast<std::int32_t>(status);
}

}  // namespace

SysResult<fs::path> current_executable_path() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return Fail(errno_error(errno));
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return fs::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::getpid()); }

void exit_process_now(int code) { ::_exit(code); }

SysResult<ChildOutcome> run_child(const fs::path& program, const std::vector<std::string>& arguments,
                                  const ChildOptions& options) {
  // Resolved here: the child changes folder before it starts the program.
  std::error_code ec;
  const fs::path program_path = fs::absolute(program, ec);
  if (ec) return Fail(errno_error(ec.value()));

  auto environment = child_environment(options);
  if (!environment.ok()) return Fail(std::move(environment).error());
  std::vector<std::string> argv_strings;
  argv_strings.reserve(arguments.size() + 1);
  argv_strings.push_back(program_path.string());
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = null_terminated(argv_strings);
  std::vector<char*> envp = null_terminated(*environment);

  Pipe input, output, error;
  for (Pipe* pipe : {&input, &output, &error}) {
    if (auto made = make_pipe(*pipe); !made.ok()) return Fail(std::move(made).error());
  }
  SpawnActions actions;
  SpawnAttributes attributes;
  int rc = posix_spawn_file_actions_adddup2(actions.get(), input.read_end.get(), STDIN_FILENO);
  if (rc == 0) {
    rc = posix_spawn_file_actions_adddup2(actions.get(), output.write_end.get(), STDOUT_FILENO);
  }
  if (rc == 0) {
    rc = posix_spawn_file_actions_adddup2(actions.get(), error.write_end.get(), STDERR_FILENO);
  }
  if (rc == 0 && options.working_folder) {
    rc = posix_spawn_file_actions_addchdir_np(actions.get(), options.working_folder->c_str());
  }
  if (rc == 0) rc = set_clean_signals(attributes.get());
  if (rc != 0) return Fail(errno_error(rc));

  pid_t pid = 0;
  rc = ::posix_spawn(&pid, program_path.c_str(), actions.get(), attributes.get(), argv.data(),
                     envp.data());
  if (rc != 0) return Fail(errno_error(rc));
  input.read_end.reset();
  output.write_end.reset();
  error.write_end.reset();

  ChildOutcome outcome;
  const SysStatus io = ChildIo(input.write_end, output.read_end, error.read_end,
                               options.standard_input)
                           .run(outcome);
  // The streams are closed on every path out of run(), so the child cannot stall on them now.
  input.write_end.reset();
  output.read_end.reset();
  error.read_end.reset();
  auto exit_code = wait_for_exit(pid);
  if (!io.ok()) return Fail(io.error());
  if (!exit_code.ok()) return Fail(std::move(exit_code).error());
  outcome.exit_code = *exit_code;
  return outcome;
}

}  // namespace zintrel::platform
