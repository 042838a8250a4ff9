// The lock that a fault poisons: what poisons it, what does not, and what later callers see.
#include "common/poisonable_lock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace zintrel {
namespace {

TEST(PoisonableLockTest, AFaultInsideTheLockPoisonsItForGoodAndKeepsTheValueFromLaterCallers) {
  PoisonableLock<int> lock(1);
  {
    auto guard = lock.lock();
    ASSERT_TRUE(guard);
    **guard = 2;
  }
  EXPECT_FALSE(lock.is_poisoned());
  EXPECT_THROW(
      {
        auto guard = lock.lock();
        **guard = 3;
        throw std::runtime_error("half done");
      },
      std::runtime_error);
  EXPECT_TRUE(lock.is_poisoned());
  EXPECT_FALSE(lock.lock());
  EXPECT_FALSE(lock.lock()) << "poisoned for the life of the lock";
}

TEST(PoisonableLockTest, AFaultOutsideTheLockOrAnExceptionCaughtWithinLeavesItHealthy) {
  PoisonableLock<int> lock;
  // A guard taken while another exception is already unwinding poisons only for its own fault.
  try {
    throw std::runtime_error("before");
  } catch (const std::exception&) {
    auto guard = lock.lock();
    ASSERT_TRUE(guard);
  }
  {
    auto guard = lock.lock();
    try {
      throw std::runtime_error("handled inside");
    } catch (const std::exception&) {
    }
  }
  EXPECT_FALSE(lock.is_poisoned());
  EXPECT_TRUE(lock.lock());
}

TEST(PoisonableLockTest, ARegionRunWithTheValueIsPoisonedByItsFaultAsAGuardIs) {
  PoisonableLock<int> lock(1);
  EXPECT_TRUE(lock.with_value([](int& value) { value = 2; }));
  EXPECT_EQ(**lock.lock(), 2);
  EXPECT_THROW(lock.with_value([](int& value) {
    value = 3;
    throw std::runtime_error("half done");
  }),
               std::runtime_error);
  EXPECT_TRUE(lock.is_poisoned());
  bool ran = false;
  EXPECT_FALSE(lock.with_value([&](int&) { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_FALSE(lock.lock());
}

TEST(PoisonableLockTest, AWaiterThatGetsTheLockAfterTheFaultIsRefused) {
  PoisonableLock<int> lock;
  std::optional<PoisonableLock<int>::Guard> held = lock.lock();
  bool refused = false;
  std::thread waiter([&] { refused = !lock.lock().has_value(); });
  try {
    auto moved = std::move(held);
    held.reset();
    throw std::runtime_error("fault while the waiter waits");
  } catch (const std::exception&) {
  }
  waiter.join();
  EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace zintrel
