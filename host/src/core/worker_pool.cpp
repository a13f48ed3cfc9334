/*
 * Grows threads on demand. submit queues a task and starts a thread only while queued tasks
 * outnumber idle workers and the cap allows it. Workers take tasks in FIFO order and exit once
 * stopping_ is set and the queue is empty.
 */
#include "worker_pool.h"

namespace pawnforge {

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // For example, with two idle workers a third queued task adds a thread.
    if (idle_ < tasks_.size() && threads_.size() < maxThreads_)
      threads_.emplace_back([this] { work(); });
  }
  wake_.notify_one();
}

std::size_t WorkerPool::threadCount() {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    --idle_;
    if (tasks_.empty()) return;  // stopping, nothing left
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace pawnforge
