/*
 * Tests that WorkerPool starts extra threads up to its limit, so that blocked tasks do not delay
 * later ones, and that destroying the pool runs every task still queued.
 */
#include "worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace pawnforge {
namespace {

TEST(WorkerPoolTest, BlockedTasksDoNotHoldUpLaterOnes) {
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::atomic<int> done{0};
  std::promise<void> lastRan;
  {
    WorkerPool pool(8);
    for (int i = 0; i < 3; ++i)
      pool.submit([&] {
        opened.wait();
        ++done;
      });
    pool.submit([&] { lastRan.set_value(); });
    // If the fourth task waited behind the three blocked ones, this would hang rather than fail.
    lastRan.get_future().wait();  // ran although three workers are stuck
    EXPECT_EQ(done, 0);
    EXPECT_LE(pool.threadCount(), 8u);
    // The gate must open before the pool leaves scope, because the destructor waits for the three
    // blocked tasks.
    gate.set_value();
  }
  EXPECT_EQ(done, 3);
}

TEST(WorkerPoolTest, RunsEveryTaskWithinItsThreadLimit) {
  std::atomic<int> done{0};
  {
    WorkerPool pool(2);
    for (int i = 0; i < 200; ++i) pool.submit([&] { ++done; });
    EXPECT_LE(pool.threadCount(), 2u);
  }  // the destructor finishes what was queued
  EXPECT_EQ(done, 200);
}

}  // namespace
}  // namespace pawnforge
