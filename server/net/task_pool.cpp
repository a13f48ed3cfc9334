/*
 * Runs posted tasks on a fixed set of worker threads that share one mutex-guarded FIFO queue. Each
 * worker sleeps on the condition variable until work arrives or the pool stops.
 */
#include "net/task_pool.h"

#include <algorithm>

namespace pf::server {

TaskPool::TaskPool(int threads) {
  for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { loop(); });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Queued tasks are dropped, not run; each worker returns after finishing only the task it
    // holds.
    tasks_.clear();
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

bool TaskPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
  return true;
}

void TaskPool::loop() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace pf::server
