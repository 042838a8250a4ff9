// The async runtime the commands run on: worker threads for command tasks, and a separate
// blocking-task pool for long measurements, so that those never hold a worker while they run.
// One instance is created at start-up and registered with the host as a shared state.
#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace zintrel {

// What a command says after its own prefix when its blocking work ended without a result.
inline constexpr std::string_view kBlockingTaskFailed = "the blocking task panicked";

class AsyncRuntime {
 public:
  // Zero threads means one per logical processor, at least two.
  explicit AsyncRuntime(std::size_t workers = 0, std::size_t blocking_threads = 0);
  // Lets every task already spawned run to its end, then joins all threads. Must not run on
  // one of the runtime's own threads.
  ~AsyncRuntime();
  AsyncRuntime(const AsyncRuntime&) = delete;
  AsyncRuntime& operator=(const AsyncRuntime&) = delete;

  // Starts a detached task on a worker. The task must not let an exception escape.
  void spawn(std::function<void()> task);

  // Runs `work` on the blocking-task pool and waits for it on the calling thread. Gives nullopt
  // when the work ended without a result (it threw; the fault is recorded as a crash report).
  template <class T>
  std::optional<T> run_blocking(std::function<T()> work) {
    auto result = std::make_shared<std::promise<std::optional<T>>>();
    std::future<std::optional<T>> done = result->get_future();
    post_blocking([result, work = std::move(work)] {
      std::optional<T> value;
      if (!run_catching([&] { value.emplace(work()); })) value.reset();
      result->set_value(std::move(value));
    });
    return done.get();
  }

  // Runs `work` on the blocking-task pool and returns at once; the pool thread then hands `done`
  // the work's value, or nullopt when the work ended without one (it threw; the fault is
  // recorded as a crash report). A command answers its call from `done`, so that no worker
  // waits while the work runs. A fault in `done` itself is recorded and goes no further.
  template <class T>
  void run_blocking_then(std::function<T()> work, std::function<void(std::optional<T>)> done) {
    post_blocking([work = std::move(work), done = std::move(done)] {
      std::optional<T> value;
      if (!run_catching([&] { value.emplace(work()); })) value.reset();
      (void)run_catching([&] { done(std::move(value)); });
    });
  }

 private:
  struct Pool;
  void post_blocking(std::function<void()> work);
  // Runs `body`; a fault is recorded as a crash report and gives false.
  static bool run_catching(const std::function<void()>& body);

  std::unique_ptr<Pool> blocking_;  // declared first, so it is joined after the workers
  std::unique_ptr<Pool> workers_;
};

}  // namespace zintrel
