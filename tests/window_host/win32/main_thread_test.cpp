// Work carried to the Windows host's event-loop thread from worker threads.
#include "window_host/win32/main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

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

}  // namespace
}  // namespace zintrel::window_host::win32
