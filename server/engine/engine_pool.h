// A fixed set of Stockfish processes shared by every request.
//
// Searches are grouped by client request. Groups take turns (round robin, in order of arrival)
// and the searches of one group run in the order they were submitted, so a long game review
// cannot hold back a single analysis for more than one search. Cancelling a group drops its
// waiting searches and stops the ones running. An engine that dies (noticed at the end of its
// output) or hangs (past the search's limit and a short grace) is replaced and its search tried
// once more, on a spare engine started beforehand when one is ready.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/search_request.h"
#include "engine/uci_engine.h"

namespace pf::server {

using SearchCallback = std::function<void(SearchOutcome)>;

// The searches of one client request. Opaque outside the pool.
class SearchGroup {
 public:
  bool cancelled() const { return cancelled_.load(); }

 private:
  friend class EnginePool;
  struct Job {
    SearchRequest search;
    SearchCallback done;
  };
  std::deque<Job> jobs_;
  bool queued_ = false;
  std::atomic<bool> cancelled_{false};
};

struct PoolStats {
  int engines = 0;
  int busy = 0;
  int queued = 0;     // searches waiting for an engine
  int restarts = 0;   // engines replaced since start
  int dropped = 0;    // waiting searches dropped because their client left
  int stopped = 0;    // running searches stopped because their client left
  long searches = 0;  // searches run to the end
  bool spareReady = false;
  // Engines able to take a search now (a spare covers a worker whose engine failed to start).
  int ready = 0;
  // Some worker has not finished starting its first engine yet.
  bool starting = false;
};

class EnginePool {
 public:
  EnginePool(EngineSettings settings, int engines);
  ~EnginePool();
  EnginePool(const EnginePool&) = delete;
  EnginePool& operator=(const EnginePool&) = delete;

  std::shared_ptr<SearchGroup> openGroup();
  // `done` runs exactly once, on a pool thread (or at once when the group is already cancelled).
  void submit(const std::shared_ptr<SearchGroup>& group, SearchRequest search, SearchCallback done);
  // Drops the group's waiting searches and stops its running ones; each reports Cancelled.
  void cancel(const std::shared_ptr<SearchGroup>& group);

  PoolStats stats() const;
  // Returns once every worker has tried to start its first engine.
  void waitFirstStarts() const;
  // Process ids of the running engines (0 for an engine not started).
  std::vector<pid_t> enginePids() const;
  // Process id of the spare engine; 0 while none is ready.
  pid_t sparePid() const;
  // UCI_Elo range of the engine, as it announced it.
  EloRange eloRange() const;

 private:
  struct Worker {
    std::shared_ptr<UciEngine> engine;
    std::shared_ptr<SearchGroup> group;  // group of the running search
    std::thread thread;
  };

  void workerLoop(Worker& worker);
  SearchOutcome run(Worker& worker, const SearchRequest& search, const SearchGroup& group);
  std::shared_ptr<UciEngine> engineFor(Worker& worker);
  void dropEngine(Worker& worker);
  void spareLoop();

  const EngineSettings settings_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<SearchGroup>> ready_;  // groups with waiting searches
  std::vector<std::unique_ptr<Worker>> workers_;
  std::shared_ptr<UciEngine> spare_;
  std::condition_variable spareWake_;
  mutable std::condition_variable startedWake_;
  std::thread spareThread_;
  EloRange elo_;
  std::size_t started_ = 0;  // workers past their first engine start
  int busy_ = 0;
  int restarts_ = 0;
  int dropped_ = 0;
  int stopped_ = 0;
  long searches_ = 0;
  bool stopping_ = false;
};

}  // namespace pf::server
