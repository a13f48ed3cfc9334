#include "engine_state.h"

#include <csignal>
#include <exception>
#include <future>

namespace pawnforge {

EngineState::EngineState(PathResolver engine, EngineOptions options)
    : engine_(std::move(engine)), options_(options) {
  // A write to an engine that died must come back as an error, not end the host.
  std::signal(SIGPIPE, SIG_IGN);
  thread_ = std::thread([this] { work(); });
}

EngineState::EngineState(std::filesystem::path engine, EngineOptions options)
    : EngineState([engine]() -> Result<std::filesystem::path> { return engine; }, options) {}

EngineState::~EngineState() {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    dropped.swap(queue_);
    replaceRunning();
  }
  wake_.notify_all();
  for (auto& job : dropped) {
    if (job.isStop)
      job.onStopped(Done{});
    else
      job.onLines(fail(kEngineStopped));
  }
  thread_.join();
  drop();
}

void EngineState::submitSearch(SearchRequest request, Reply<EngineLines> done) {
  std::vector<Job> replaced;
  {
    std::lock_guard lock(mutex_);
    if (!request.slot.empty()) {
      for (auto it = queue_.begin(); it != queue_.end();) {
        if (!it->isStop && it->search.slot == request.slot) {
          replaced.push_back(std::move(*it));
          it = queue_.erase(it);
        } else {
          ++it;
        }
      }
      if (running_ && running_->slot == request.slot) replaceRunning();
    }
    queue_.push_back(Job{false, std::move(request), std::move(done), nullptr});
  }
  wake_.notify_one();
  for (auto& job : replaced) job.onLines(fail(kSearchReplaced));
}

void EngineState::submitStop(Reply<Done> done) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Job{true, {}, nullptr, std::move(done)});
  }
  wake_.notify_one();
}

Result<EngineLines> EngineState::analyze(const std::string& fen, std::uint32_t depth,
                                         std::uint32_t multipv, const std::string& slot) {
  std::promise<Result<EngineLines>> answer;
  auto future = answer.get_future();
  submitSearch({fen, depth, multipv, slot},
               [&answer](Result<EngineLines> lines) { answer.set_value(std::move(lines)); });
  return future.get();
}

Result<Done> EngineState::stop() {
  std::promise<Result<Done>> answer;
  auto future = answer.get_future();
  submitStop([&answer](Result<Done> done) { answer.set_value(std::move(done)); });
  return future.get();
}

void EngineState::work() {
  std::unique_lock lock(mutex_);
  const auto ready = [this] { return closing_ || !queue_.empty(); };
  for (;;) {
    // An engine idle for `idleStop` ends (only the engine's thread touches the session).
    if (options_.idleStop.count() > 0 && session_) {
      if (!wake_.wait_for(lock, options_.idleStop, ready)) {
        drop();
        continue;
      }
    } else {
      wake_.wait(lock, ready);
    }
    if (queue_.empty()) return;  // closing, nothing left
    Job job = std::move(queue_.front());
    queue_.pop_front();
    running_ = Running{job.isStop ? std::string() : job.search.slot};
    lock.unlock();
    runJob(job);
    lock.lock();
    running_.reset();
  }
}

void EngineState::runJob(Job& job) {
  std::optional<Failure> fault;
  if (job.isStop) {
    std::optional<Result<Done>> stopped;
    try {
      auto guard = sessionLock_.lock();
      if (guard) drop();
      stopped = guard ? Result<Done>(Done{}) : Result<Done>(guard.failure());
    } catch (const std::exception& e) {
      fault = fail(std::string("Erreur interne : ") + e.what());
    }
    job.onStopped(fault ? Result<Done>(*fault) : std::move(*stopped));
    return;
  }
  std::optional<Result<EngineLines>> lines;
  try {
    lines = runSearch(job.search);
  } catch (const std::exception& e) {
    fault = fail(std::string("Erreur interne : ") + e.what());
  }
  job.onLines(fault ? Result<EngineLines>(*fault) : std::move(*lines));
}

Result<Done> EngineState::ensureSession() {
  if (session_) return Done{};
  auto path = engine_();
  if (!path) return path.failure();
  auto started = EngineSession::start(path.value(), options_.threads, options_.hashMb);
  if (!started) return started.failure();
  session_ = std::move(started).value();
  pid_ = session_->pid();
  return Done{};
}

Result<EngineLines> EngineState::runSearch(const SearchRequest& request) {
  // Taken on the engine thread only; a request that died inside it leaves it broken for good.
  auto guard = sessionLock_.lock();
  if (!guard) return guard.failure();
  if (auto started = ensureSession(); !started) return started.failure();
  if (auto prepared = session_->prepare(request.fen, request.multipv, request.nodes > 0);
      !prepared) {
    drop();
    return prepared.failure();
  }
  Result<Done> sent = Done{};
  {
    std::lock_guard lock(mutex_);
    // Replaced before it began: the engine is idle and consistent, so it is kept.
    if (running_->replaced) return fail(kSearchReplaced);
    sent = session_->go(request.depth, request.nodes > 0 ? request.nodes : options_.fixedNodes);
    running_->searching = sent.ok();
  }
  if (!sent) {
    drop();
    return sent.failure();
  }
  auto lines = session_->collect();
  bool replaced = false;
  {
    std::lock_guard lock(mutex_);
    running_->searching = false;
    replaced = running_->replaced;
  }
  if (!lines) {
    drop();
    return lines.failure();
  }
  // An interrupted search ends with "bestmove" like any other, but its lines stop short.
  if (replaced) return fail(kSearchReplaced);
  return lines;
}

void EngineState::replaceRunning() {
  if (!running_) return;
  running_->replaced = true;
  // Only while "go" is under way: before it, the search checks the flag itself; after
  // "bestmove", a "stop" would be ignored anyway.
  if (running_->searching && !running_->interrupted) {
    running_->interrupted = true;
    (void)session_->interrupt();  // a dead engine shows up as the search's own failure
  }
}

void EngineState::drop() {
  session_.reset();
  pid_ = 0;
}

}  // namespace pawnforge
