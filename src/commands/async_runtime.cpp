/*
 * Backs AsyncRuntime with two asio pools. Each pool is an io_context kept alive by a work guard
 * and served by a fixed set of named threads. spawn and post_blocking only post to one pool or the
 * other, and run_catching turns an escaping exception into a crash report and false.
 */
#include "commands/async_runtime.h"

#include <algorithm>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <string>
#include <thread>
#include <vector>

#include "common/thread_name.h"
#include "crash/panic.h"

namespace zintrel {

// A fixed set of named threads serving one queue.
struct AsyncRuntime::Pool {
  // The guard keeps each thread's context.run() waiting even while the queue is empty. The lambda
  // captures name by value, so the name outlives the constructor's argument.
  Pool(std::size_t threads, const std::string& name) : guard(asio::make_work_guard(context)) {
    for (std::size_t i = 0; i < threads; ++i) {
      members.emplace_back([this, name] {
        set_current_thread_name(name);
        context.run();
      });
    }
  }
  ~Pool() {
    // Dropping the guard lets run() return once the queue drains, so the joins wait until every
    // posted task has ended.
    guard.reset();
    for (std::thread& member : members) member.join();
  }

  asio::io_context context;
  asio::executor_work_guard<asio::io_context::executor_type> guard;
  std::vector<std::thread> members;
};

namespace {

std::size_t thread_count(std::size_t asked) {
  if (asked != 0) return asked;
  // hardware_concurrency may report 0 or 1; either one gives 2.
  return std::max<std::size_t>(2, std::thread::hardware_concurrency());
}

}  // namespace

AsyncRuntime::AsyncRuntime(std::size_t workers, std::size_t blocking_threads)
    : blocking_(std::make_unique<Pool>(thread_count(blocking_threads), "blocking-pool")),
      workers_(std::make_unique<Pool>(thread_count(workers), "async-worker")) {}

AsyncRuntime::~AsyncRuntime() {
  // Workers first: a task may still be waiting for blocking work.
  workers_.reset();
  blocking_.reset();
}

void AsyncRuntime::spawn(std::function<void()> task) {
  asio::post(workers_->context, std::move(task));
}

void AsyncRuntime::post_blocking(std::function<void()> work) {
  asio::post(blocking_->context, std::move(work));
}

bool AsyncRuntime::run_catching(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (...) {
    (void)report_caught_panic();
    return false;
  }
}

}  // namespace zintrel
