/*
 * Checks the platform Thread wrapper. A spawned thread must get the stack size asked for and the
 * name given, even past any OS name limit. Join, detach and move assignment must change joinable
 * as expected, and a detached or dropped thread must still run to its end.
 */
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

#include "common/thread_name.h"

namespace zintrel::platform {
namespace {

constexpr std::size_t kFrameBytes = 64 * 1024;

// Takes about depth * 64 KiB of stack, so a thread given less than asked for faults here.
int use_stack(int depth) {
  // volatile keeps the 64 KiB array and both writes, so each level really occupies its frame.
  // Depth 96 down to 0 is 97 frames, a little over 6 MiB.
  volatile char frame[kFrameBytes];
  frame[0] = static_cast<char>(depth);
  frame[kFrameBytes - 1] = frame[0];
  if (depth == 0) return frame[kFrameBytes - 1];
  return use_stack(depth - 1) + frame[0];
}

TEST(ThreadTest, RunsWithTheStackAskedForAndSeesItsName) {
  std::string seen_name;
  // Starts at -1 so that a body that never ran fails the check below. When the body runs, the
  // result is the sum of depths 0..96, which is 4656.
  int stack_result = -1;
  auto thread = Thread::spawn("sysmon-sampler", 8 << 20, [&] {
    seen_name = current_thread_name();
    stack_result = use_stack(96);  // 6 MiB: more than a default Windows thread stack
  });
  ASSERT_TRUE(thread.ok()) << thread.error().text();
  EXPECT_TRUE(thread->joinable());
  thread->join();
  EXPECT_FALSE(thread->joinable());
  EXPECT_EQ(seen_name, "sysmon-sampler");
  EXPECT_GE(stack_result, 0);
  EXPECT_NE(current_thread_name(), "sysmon-sampler");  // the name stays with its thread
}

TEST(ThreadTest, DefaultStackAndLongNames) {
  const std::string long_name = "a-thread-name-longer-than-any-os-limit-\xC3\xA9\xC3\xA9\xC3\xA9";
  std::string seen_name;
  auto thread = Thread::spawn(long_name, 0, [&] { seen_name = current_thread_name(); });
  ASSERT_TRUE(thread.ok()) << thread.error().text();
  thread->join();
  EXPECT_EQ(seen_name, long_name);
}

// A dropped or detached thread runs on; unlike std::thread, dropping one is no error.
TEST(ThreadTest, DetachedAndDroppedThreadsRunToTheEnd) {
  std::promise<std::string> detached_done;
  std::promise<std::string> dropped_done;
  auto detached =
      Thread::spawn("detached", 0, [&] { detached_done.set_value(current_thread_name()); });
  ASSERT_TRUE(detached.ok()) << detached.error().text();
  detached->detach();
  EXPECT_FALSE(detached->joinable());
  {
    auto dropped =
        Thread::spawn("dropped", 0, [&] { dropped_done.set_value(current_thread_name()); });
    ASSERT_TRUE(dropped.ok()) << dropped.error().text();
  }
  // get() blocks until each thread has set its value, so both promises outlive the threads that
  // write to them.
  EXPECT_EQ(detached_done.get_future().get(), "detached");
  EXPECT_EQ(dropped_done.get_future().get(), "dropped");
}

TEST(ThreadTest, MoveAssignmentHandsOverTheThread) {
  std::promise<void> release;
  // The thread waits on the shared future until release is set, so it is still running while it is
  // moved into holder.
  auto first =
      Thread::spawn("first", 0, [future = release.get_future().share()] { future.wait(); });
  ASSERT_TRUE(first.ok()) << first.error().text();
  Thread holder;
  EXPECT_FALSE(holder.joinable());
  holder = std::move(*first);
  EXPECT_TRUE(holder.joinable());
  release.set_value();
  holder.join();
  EXPECT_FALSE(holder.joinable());
}

}  // namespace
}  // namespace zintrel::platform
