/*
 * Names the main thread, then runs every registered Google Test.
 */
#include <gtest/gtest.h>

#include "common/thread_name.h"

int main(int argc, char** argv) {
  zintrel::set_current_thread_name("main");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
