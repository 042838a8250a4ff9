// Work carried to the Windows host's event-loop thread from worker threads.
#include "window_host/win32/main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/result.h"

namespace zintrel::window_host::win32 {
namespace {

// Runs the loop until `done`, as the application's loop would run meanwhile.
template <class Done>
void run_loop_until(Done done) {
  MSG message;
  while (!done()) {
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

TEST(MainThreadTest, WorkPostedFromWorkersRunsOnTheLoopInEachWorkersOrder) {
  auto loop = MainThread::create();
  ASSERT_TRUE(loop.ok()) << loop.error();
  constexpr int kWorkers = 4;
  constexpr int kEach = 200;
  const DWORD loop_thread = ::GetCurrentThreadId();
  std::vector<std::vector<int>> seen(kWorkers);
  std::atomic<int> ran{0};
  std::atomic<int> elsewhere{0};
  std::vector<std::thread> workers;
  for (int worker = 0; worker < kWorkers; ++worker) {
    workers.emplace_back([&, worker] {
      for (int i = 0; i < kEach; ++i) {
        (*loop)->post([&, worker, i] {
          if (::GetCurrentThreadId() != loop_thread) ++elsewhere;
          seen[worker].push_back(i);
          ++ran;
        });
      }
    });
  }
  run_loop_until([&] { return ran == kWorkers * kEach; });
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(elsewhere, 0);
  for (int worker = 0; worker < kWorkers; ++worker) {
    ASSERT_EQ(seen[worker].size(), static_cast<size_t>(kEach));
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen[worker][i], i);
  }
}

TEST(MainThreadTest, RunWaitsForTheLoopFromAWorkerAndIsInlineOnTheLoop) {
  auto loop = MainThread::create();
  ASSERT_TRUE(loop.ok()) << loop.error();
  const MainThread& main = **loop;
  EXPECT_TRUE(main.is_current());
  // Inline: nothing is pumped, yet the answer is there.
  EXPECT_EQ(main.run<DWORD>([] { return ::GetCurrentThreadId(); }), ::GetCurrentThreadId());

  std::atomic<bool> done{false};
  DWORD ran_on = 0;
  bool worker_is_current = true;
  std::thread worker([&] {
    worker_is_current = main.is_current();
    ran_on = main.run<DWORD>([] { return ::GetCurrentThreadId(); });
    done = true;
  });
  run_loop_until([&] { return done.load(); });
  worker.join();
  EXPECT_FALSE(worker_is_current);
  EXPECT_EQ(ran_on, ::GetCurrentThreadId());
}

TEST(MainThreadTest, PostingOnTheLoopItselfRunsAfterTheCallerReturns) {
  auto loop = MainThread::create();
  ASSERT_TRUE(loop.ok()) << loop.error();
  std::vector<int> order;
  (*loop)->post([&] {
    (*loop)->post([&] { order.push_back(2); });
    order.push_back(1);
  });
  run_loop_until([&] { return order.size() == 2; });
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(MainThreadTest, TheLoopsLoopThreadRunsAndWaits) {
  auto loop = MainThread::create();
  ASSERT_TRUE(loop.ok()) << loop.error();
  const LoopThread thread = (*loop)->loop_thread();
  EXPECT_TRUE(thread.is_current());
  std::atomic<bool> done{false};
  bool ran = false;
  std::thread worker([&] {
    thread.run_and_wait([&] { ran = true; });
    done = true;
  });
  run_loop_until([&] { return done.load(); });
  worker.join();
  EXPECT_TRUE(ran);
}

// Takes the loop's wake-up messages out of this thread's queue until `count` have come, one for
// each piece posted, without running anything: the pieces stay queued in the loop.
void wait_for_posts(int count) {
  MSG message;
  wchar_t name[64];
  while (count > 0) {
    if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::Sleep(1);
      continue;
    }
    if (message.hwnd && ::GetClassNameW(message.hwnd, name, 64) &&
        std::wstring_view(name) == L"ZintrelMainThread") {
      --count;
    }
  }
}

// The loop goes (the application ends) with work still queued: the work is freed without
// running, and a worker waiting for an answer gets its type's empty one instead of waiting on.
TEST(MainThreadTest, WorkLeftWhenTheLoopGoesIsFreedAndItsWaiterAnswersEmpty) {
  struct Case {
    const char* name;
    std::function<std::string(const MainThread&)> ask;
    std::string answered;
  };
  int value = 7;
  const Case cases[] = {
      {"a result",
       [](const MainThread& loop) {
         Result<int> got = loop.run<Result<int>>([] { return Result<int>(1); });
         return got.ok() ? std::to_string(*got) : got.error();
       },
       kLoopEnded},
      {"a status",
       [](const MainThread& loop) {
         Status got = loop.run<Status>([] { return Status(Ok()); });
         return got.ok() ? std::string("ok") : got.error();
       },
       kLoopEnded},
      {"a flag",
       [](const MainThread& loop) {
         return std::string(loop.run<bool>([] { return true; }) ? "true" : "false");
       },
       "false"},
      {"a pointer",
       [&value](const MainThread& loop) {
         return std::string(loop.run<int*>([&value] { return &value; }) ? "set" : "null");
       },
       "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto loop = MainThread::create();
    ASSERT_TRUE(loop.ok()) << loop.error();
    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = held;
    (*loop)->post([held = std::move(held)] { ADD_FAILURE() << "work ran after the loop went"; });
    std::string answered;
    std::thread waiter([&] { answered = c.ask(**loop); });
    // Both pieces are queued; the loop goes without running them.
    wait_for_posts(2);
    loop->reset();
    waiter.join();
    EXPECT_TRUE(watch.expired()) << "work left in the queue was not freed";
    EXPECT_EQ(answered, c.answered);
  }
}

}  // namespace
}  // namespace zintrel::window_host::win32
