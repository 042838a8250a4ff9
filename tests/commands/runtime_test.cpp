// Asynchronous commands in flight together, the fault boundary, and the blocking-task pool.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "command_harness.h"
#include "commands/command_dispatcher.h"
#include "crash/crash_log.h"
#include "crash/crash_reporter.h"

namespace zintrel {
namespace {

using testing::failure;
using testing::success;

using RuntimeTest = testing::CommandTest;

// Lets `count` callers through only together: each waits until all have arrived. Gives false
// when the others never come (the calls were not running at the same time).
class Rendezvous {
 public:
  explicit Rendezvous(int count) : waiting_for_(count) {}
  // Each caller decrements the count under the lock and the last one wakes the rest; wait_for with
  // a predicate returns that predicate's value, so a caller gets false after 30 seconds if the
  // count never reaches zero.
  bool arrive() {
    std::unique_lock lock(mutex_);
    if (--waiting_for_ == 0) arrived_.notify_all();
    return arrived_.wait_for(lock, std::chrono::seconds(30), [&] { return waiting_for_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  // The number of callers still expected, guarded by mutex_.
  int waiting_for_;
};

TEST_F(RuntimeTest, TwoCallsOfOneAsyncCommandRunAtOnceAndBothAnswer) {
  Rendezvous both(2);
  // is_elevated returning false sends apply_tweak to launch, and launch succeeds only when both
  // calls are inside it at once; run one after the other, the first would wait 30 seconds and
  // answer a failure.
  app().states().manage(std::make_shared<ElevationAccess>(
      ElevationAccess{.is_elevated = [] { return false; },
                      .launch = [&](const ElevatedAction&) -> Status {
                        if (!both.arrive()) return Fail("the calls did not overlap");
                        return Ok();
                      }}));

  // Both commands are started before either future is awaited, so they are in flight together, and
  // the promises carry each callback's reply back to the test thread.
  std::promise<host::Reply> first, second;
  invoke_command(app(), "apply_tweak", *parse_json(R"({"id":"priority_separation"})"), "main",
                 [&](host::Reply reply) { first.set_value(std::move(reply)); });
  invoke_command(app(), "apply_tweak", *parse_json(R"({"id":"priority_separation"})"), "main",
                 [&](host::Reply reply) { second.set_value(std::move(reply)); });
  EXPECT_EQ(first.get_future().get(), success("null"));
  EXPECT_EQ(second.get_future().get(), success("null"));
}

TEST_F(RuntimeTest, AFaultingCommandIsAnsweredRecordedAndServingGoesOn) {
  const std::filesystem::path folder = data_dir();
  // The hook records faults into the test's data folder, and the earlier hook is kept so it can be
  // put back afterwards.
  const PanicHook previous =
      set_panic_hook([folder](const PanicInfo& info) { record_panic(folder, "app", info); });
  app().states().manage(std::make_shared<ElevationAccess>(ElevationAccess{
      .is_elevated = []() -> bool { throw std::runtime_error("elevation probe broke"); },
      .launch = [](const ElevatedAction&) { return Ok(); }}));

  // The probe's exception becomes a failed reply whose text names the command and carries the
  // exception message.
  EXPECT_EQ(call("apply_tweak", R"({"id":"priority_separation"})"),
            failure("command apply_tweak panicked: elevation probe broke"));
  EXPECT_EQ(call("apply_tweaks", R"({"ids":["priority_separation"]})"),
            failure("command apply_tweaks panicked: elevation probe broke"));
  set_panic_hook(previous);

  const std::vector<CrashReport> reports = read_crash_reports(folder);
  // One report per faulting call, two in all.
  ASSERT_EQ(reports.size(), 2u);
  for (const CrashReport& report : reports) {
    EXPECT_EQ(report.message, "elevation probe broke");
    EXPECT_EQ(report.process, "app");
    // The thread name shows that the fault happened on the runtime's worker, not on the test
    // thread.
    EXPECT_EQ(report.thread, "async-worker");
  }
  // The same runtime still serves, also the command that faulted.
  EXPECT_TRUE(call("list_crash_reports").success);
  // apply_tweak still dispatches after its own fault and answers an ordinary failure.
  EXPECT_EQ(call("apply_tweak", R"({"id":"nope"})"), failure("unknown tweak: nope"));
}

TEST(ReplyHandleTest, AnswersOnceWhoeverAnswersFirst) {
  std::vector<host::Reply> answers;
  host::ReplyHandle reply([&](host::Reply r) { answers.push_back(std::move(r)); });
  const host::ReplyHandle::Guard guard = reply.guard();
  // After the move only the moved-to handle is pending; the guard still watches the same reply.
  host::ReplyHandle moved = std::move(reply);
  EXPECT_FALSE(reply.pending());
  EXPECT_TRUE(moved.pending());
  std::move(moved).succeed("[]");
  // Once answered, the guard's fail_if_pending does nothing and returns false, and the later fail
  // is dropped too, so exactly one answer is recorded.
  EXPECT_FALSE(guard.fail_if_pending("late"));
  std::move(moved).fail("again");
  EXPECT_EQ(answers, (std::vector<host::Reply>{success("[]")}));

  // A handle dropped unanswered leaves the answer to its guard.
  std::optional<host::ReplyHandle::Guard> left;
  {
    host::ReplyHandle dropped([&](host::Reply r) { answers.push_back(std::move(r)); });
    left = dropped.guard();
  }
  // The handle went out of scope unanswered, so the guard answers: the text is sent as a JSON
  // string, and the byte that is not valid UTF-8 becomes the three bytes of the Unicode
  // replacement character.
  EXPECT_TRUE(left->fail_if_pending("bad \xff byte"));
  EXPECT_EQ(answers.back(), (host::Reply{false, "\"bad \xef\xbf\xbd byte\""}));
}

TEST(AsyncRuntimeTest, BlockingWorkGivesItsResultOrNothingWhenItFaults) {
  // A do-nothing hook, so faults in the blocking work are not recorded anywhere during this test.
  const PanicHook previous = set_panic_hook([](const PanicInfo&) {});
  AsyncRuntime runtime(1, 1);
  std::promise<std::pair<std::optional<int>, std::optional<int>>> results;
  runtime.spawn([&] {
    // run_blocking wraps the result in an optional; a throwing work gives nullopt instead of
    // propagating.
    std::optional<int> value = runtime.run_blocking<int>([] { return 42; });
    std::optional<int> none =
        runtime.run_blocking<int>([]() -> int { throw std::runtime_error("measurement broke"); });
    results.set_value({value, none});
  });
  const auto [value, none] = results.get_future().get();
  set_panic_hook(previous);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(none, std::nullopt);
}

TEST(AsyncRuntimeTest, BlockingWorkThatAnswersItselfLeavesTheWorkerFree) {
  const PanicHook previous = set_panic_hook([](const PanicInfo&) {});
  AsyncRuntime runtime(1, 2);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<std::optional<int>> held, faulted;
  std::promise<void> worker_free;
  runtime.spawn([&] {
    // run_blocking_then returns at once and hands the optional to the continuation later; the
    // first work stays blocked until released is set.
    runtime.run_blocking_then<int>(
        [released] {
          released.wait();
          return 7;
        },
        [&](std::optional<int> value) { held.set_value(value); });
    runtime.run_blocking_then<int>([]() -> int { throw std::runtime_error("measurement broke"); },
                                   [&](std::optional<int> value) { faulted.set_value(value); });
  });
  // The one worker serves another task while the first work still waits on the pool.
  runtime.spawn([&] { worker_free.set_value(); });
  // This must finish while the first work is still held, which shows the spawned task did not keep
  // the worker waiting; the timeout keeps a failure from hanging the test.
  EXPECT_EQ(worker_free.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  // The faulting work reports nullopt even though the first work has not yet finished.
  EXPECT_EQ(faulted.get_future().get(), std::nullopt);
  // Only now does the held work return, delivering 7.
  release.set_value();
  EXPECT_EQ(held.get_future().get(), 7);
  set_panic_hook(previous);
}

}  // namespace
}  // namespace zintrel
