#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pawnforge {

// Runs command bodies off the window's thread. Store bodies may block on a write in progress,
// so the pool grows while every worker is busy, up to `maxThreads`. Engine commands do not
// stay here: they are handed to the engine's own queue (EngineState).
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t maxThreads = 16) : maxThreads_(maxThreads) {}
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Finishes the queued tasks, then joins.
  ~WorkerPool();

  void submit(std::function<void()> task);
  std::size_t threadCount();

 private:
  void work();

  std::size_t maxThreads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace pawnforge
