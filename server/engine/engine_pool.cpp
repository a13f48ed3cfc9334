/*
 * Runs searches on a fixed number of worker threads, each holding at most one UciEngine, with an
 * optional spare engine started by its own thread. submit adds a job to its group and puts the
 * group in ready_ once. A worker takes the front group, runs its first job and puts the group back
 * at the tail if jobs remain, which gives the round robin. The queues, each worker's engine and
 * group, the spare and the counters are all guarded by mutex_; engine starts and searches run
 * outside it.
 */
#include "engine/engine_pool.h"

#include <algorithm>

namespace pf::server {

EnginePool::EnginePool(EngineSettings settings, int engines) : settings_(std::move(settings)) {
  // A count of zero or less still gives one worker.
  const int n = std::max(1, engines);
  for (int i = 0; i < n; ++i) workers_.push_back(std::make_unique<Worker>());
  // Each Worker sits behind a unique_ptr and the vector is filled before any thread starts, so the
  // captured reference stays valid and workers_.size() is fixed when workerLoop reads it.
  for (auto& w : workers_) w->thread = std::thread([this, &w = *w] { workerLoop(w); });
  if (settings_.spare) spareThread_ = std::thread([this] { spareLoop(); });
}

EnginePool::~EnginePool() {
  // Waiting jobs are moved out under the lock, and their callbacks run only after every thread has
  // joined.
  std::vector<SearchGroup::Job> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& g : ready_) {
      for (auto& job : g->jobs_) dropped.push_back(std::move(job));
      g->jobs_.clear();
      g->queued_ = false;
    }
    ready_.clear();
    // Running searches are told to stop so that the joins below do not wait out a full search.
    for (auto& w : workers_)
      if (w->engine) w->engine->requestStop();
  }
  wake_.notify_all();
  spareWake_.notify_all();
  startedWake_.notify_all();
  for (auto& w : workers_) w->thread.join();
  if (spareThread_.joinable()) spareThread_.join();
  for (auto& job : dropped) job.done(SearchOutcome::cancelled());
}

std::shared_ptr<SearchGroup> EnginePool::openGroup() {
  return std::make_shared<SearchGroup>();
}

void EnginePool::submit(const std::shared_ptr<SearchGroup>& group, SearchRequest search,
                        SearchCallback done) {
  {
    std::lock_guard lock(mutex_);
    // Once the group is cancelled or the pool is stopping, the callback runs at once on the
    // caller's thread, outside the lock, with Cancelled.
    if (!group->cancelled() && !stopping_) {
      group->jobs_.push_back({std::move(search), std::move(done)});
      // queued_ keeps a group in ready_ at most once, so a group with 50 waiting searches still
      // gets one turn per round.
      if (!group->queued_) {
        group->queued_ = true;
        ready_.push_back(group);
      }
      wake_.notify_one();
      return;
    }
  }
  done(SearchOutcome::cancelled());
}

void EnginePool::cancel(const std::shared_ptr<SearchGroup>& group) {
  std::deque<SearchGroup::Job> dropped;
  {
    std::lock_guard lock(mutex_);
    group->cancelled_ = true;
    dropped.swap(group->jobs_);
    // This counts waiting searches only; running ones are counted in stopped_.
    dropped_ += static_cast<int>(dropped.size());
    if (group->queued_) {
      ready_.erase(std::remove(ready_.begin(), ready_.end(), group), ready_.end());
      group->queued_ = false;
    }
    // Under the lock so the worker cannot move on to another group's search meanwhile.
    for (auto& w : workers_) {
      if (w->group != group || !w->engine) continue;
      w->engine->requestStop();
      ++stopped_;
    }
  }
  // Callbacks run after the lock is released, so a callback that calls submit or cancel does not
  // block on mutex_.
  for (auto& job : dropped) job.done(SearchOutcome::cancelled());
}

void EnginePool::workerLoop(Worker& worker) {
  try {
    engineFor(worker);  // start at once so the first request does not pay for it
  } catch (const EngineFailure&) {
    // Reported by the first search that needs this engine.
  }
  {
    std::lock_guard lock(mutex_);
    // A failed first start also counts. The last worker to get here wakes the spare thread and any
    // waitFirstStarts caller.
    if (++started_ == workers_.size()) {
      spareWake_.notify_all();
      startedWake_.notify_all();
    }
  }
  for (;;) {
    SearchGroup::Job job;
    std::shared_ptr<SearchGroup> group;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !ready_.empty(); });
      if (stopping_) return;
      group = ready_.front();
      ready_.pop_front();
      // A group in ready_ has at least one job, because submit queues it only while adding a job
      // and cancel removes it when emptying it.
      job = std::move(group->jobs_.front());
      group->jobs_.pop_front();
      if (group->jobs_.empty())
        group->queued_ = false;
      else
        ready_.push_back(group);
      // The worker's group is set under the lock, so cancel can find the running search and stop
      // it.
      worker.group = group;
      ++busy_;
    }
    SearchOutcome outcome = run(worker, job.search, *group);
    {
      std::lock_guard lock(mutex_);
      worker.group.reset();
      // When the last busy worker finishes and no spare exists, this ends the spare thread's
      // 10-second wait early.
      if (--busy_ == 0 && !spare_) spareWake_.notify_all();
      if (outcome.ok()) ++searches_;
    }
    try {
      job.done(std::move(outcome));
    } catch (const std::exception&) {
      // A reply that failed to build must not take the engine down with it.
    }
  }
}

SearchOutcome EnginePool::run(Worker& worker, const SearchRequest& search,
                              const SearchGroup& group) {
  std::string failure;
  // On a failure the engine is dropped, so the second attempt takes the spare or starts a new
  // engine. If that attempt also fails, the last error is returned.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (group.cancelled()) return SearchOutcome::cancelled();
    try {
      auto lines = engineFor(worker)->search(search, group.cancelled_);
      // A search cancelled while running is reported as Cancelled even though lines came back.
      if (group.cancelled()) return SearchOutcome::cancelled();
      return {SearchOutcome::Status::Done, std::move(lines), {}};
    } catch (const EngineFailure& e) {
      failure = e.what();
      dropEngine(worker);
    }
  }
  return SearchOutcome::failed(failure);
}

std::shared_ptr<UciEngine> EnginePool::engineFor(Worker& worker) {
  {
    std::lock_guard lock(mutex_);
    if (worker.engine) return worker.engine;
    // Taking the spare wakes the spare thread so that it starts a replacement.
    if (spare_) {
      worker.engine = std::move(spare_);
      spareWake_.notify_one();
      return worker.engine;
    }
  }
  // The start runs outside the lock because the handshake can take seconds. If it throws,
  // worker.engine stays empty.
  auto engine = std::make_shared<UciEngine>(settings_);
  std::lock_guard lock(mutex_);
  // The range of the most recently started engine wins.
  elo_ = engine->eloRange();
  worker.engine = engine;
  return engine;
}

void EnginePool::dropEngine(Worker& worker) {
  std::shared_ptr<UciEngine> old;
  {
    std::lock_guard lock(mutex_);
    old.swap(worker.engine);
    if (old) ++restarts_;
  }
  // The process is killed and reaped when the last reference goes, outside the lock.
}

void EnginePool::spareLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    spareWake_.wait(lock, [&] { return stopping_ || !spare_; });
    // A new engine takes a good second of processor time to start: not while the working
    // engines start, nor while the search it replaced one for runs, unless that lasts.
    spareWake_.wait_for(lock, std::chrono::seconds(10),
                        [&] { return stopping_ || (busy_ == 0 && started_ == workers_.size()); });
    if (stopping_) return;
    lock.unlock();
    std::shared_ptr<UciEngine> engine;
    try {
      engine = std::make_shared<UciEngine>(settings_);
    } catch (const EngineFailure&) {
      // Reported by the searches; tried again a little later, not in a tight loop.
    }
    lock.lock();
    // If the pool began stopping during the start, the new engine is released with the local
    // instead of being kept as the spare.
    if (stopping_) break;
    if (engine) {
      spare_ = std::move(engine);
      elo_ = spare_->eloRange();
    } else {
      // After a failed start, waits 5 s, or until stopping, before trying again.
      spareWake_.wait_for(lock, std::chrono::seconds(5), [&] { return stopping_; });
    }
  }
}

PoolStats EnginePool::stats() const {
  std::lock_guard lock(mutex_);
  PoolStats s;
  s.engines = static_cast<int>(workers_.size());
  s.busy = busy_;
  s.restarts = restarts_;
  s.dropped = dropped_;
  s.stopped = stopped_;
  s.searches = searches_;
  s.spareReady = spare_ != nullptr;
  // Counts waiting jobs, not groups.
  for (const auto& g : ready_) s.queued += static_cast<int>(g->jobs_.size());
  int live = 0;
  for (const auto& w : workers_) live += w->engine ? 1 : 0;
  // A spare covers at most the worker count. Two workers with one live engine and a spare give
  // min(2, 2) = 2; with both live and a spare, min(2, 3) = 2.
  s.ready = std::min(s.engines, live + (spare_ ? 1 : 0));
  s.starting = started_ < workers_.size();
  return s;
}

void EnginePool::waitFirstStarts() const {
  std::unique_lock lock(mutex_);
  // Stopping also releases the wait, so a caller is not left blocked during destruction.
  startedWake_.wait(lock, [&] { return stopping_ || started_ >= workers_.size(); });
}

std::vector<pid_t> EnginePool::enginePids() const {
  std::lock_guard lock(mutex_);
  std::vector<pid_t> pids;
  for (const auto& w : workers_) pids.push_back(w->engine ? w->engine->pid() : 0);
  return pids;
}

pid_t EnginePool::sparePid() const {
  std::lock_guard lock(mutex_);
  return spare_ ? spare_->pid() : 0;
}

EloRange EnginePool::eloRange() const {
  std::lock_guard lock(mutex_);
  return elo_;
}

}  // namespace pf::server
