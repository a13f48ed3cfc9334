#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine_session.h"
#include "poisonable_mutex.h"
#include "result.h"

namespace pawnforge {

inline constexpr const char* kSearchReplaced = "Analyse remplacée par une demande plus récente";

using EngineLines = std::vector<std::string>;

struct SearchRequest {
  std::string fen;
  std::uint32_t depth = 0;
  std::uint32_t multipv = 0;
  // A replaceable slot ("" = none): a newer search of the same slot drops the queued ones and
  // interrupts the running one, which then fail with kSearchReplaced. Used by the live analysis,
  // where only the shown position matters; searches without a slot are never replaced.
  std::string slot;
  // A repeatable search (the game review): "go nodes {n}" from an emptied hash; 0 = none.
  std::uint64_t nodes = 0;
};

struct EngineOptions {
  std::uint64_t fixedNodes = 0;  // benchmarks: "go nodes {n}" so every search does equal work
  std::uint32_t threads = 2;
  std::uint32_t hashMb = 64;
  std::chrono::milliseconds idleStop{0};  // end the engine after this long without work; 0: never
};

// The review engines' options: one thread and the companion server's hash size, so a node-budget
// search gives the same lines here and there; two idle engines are not kept long after a review,
// but long enough for its next pass or the next game.
inline constexpr EngineOptions kReviewEngineOptions{0, 1, 16, std::chrono::seconds(10)};

// EngineState: at most one engine session and the queue of requests for it, served one at a
// time by the engine's own thread. Callers never wait for the engine unless they choose to: the
// command workers hand a request over and are free again. The session is started by the first
// search and dropped after any failure or a stop, so the next request starts afresh.
class EngineState {
 public:
  using PathResolver = std::function<Result<std::filesystem::path>()>;
  template <typename T>
  using Reply = std::function<void(Result<T>)>;

  explicit EngineState(PathResolver engine, EngineOptions options = {});
  explicit EngineState(std::filesystem::path engine, EngineOptions options = {});
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;
  // Drops what is queued, interrupts a running search, then ends the engine.
  ~EngineState();

  // Queued in order; `done` runs on the engine's thread (or on the caller's for a request
  // replaced before it ran).
  void submitSearch(SearchRequest request, Reply<EngineLines> done);
  // Runs after everything queued before it, then ends the engine.
  void submitStop(Reply<Done> done);

  // The same, waiting for the answer.
  Result<EngineLines> analyze(const std::string& fen, std::uint32_t depth, std::uint32_t multipv,
                              const std::string& slot = {});
  Result<Done> stop();

  // The running engine's process id, 0 when there is none.
  pid_t enginePid() const { return pid_.load(); }

 private:
  struct Job {
    bool isStop = false;
    SearchRequest search;
    Reply<EngineLines> onLines;
    Reply<Done> onStopped;
  };
  // The search the engine thread is working on; guarded by mutex_.
  struct Running {
    std::string slot;
    bool replaced = false;
    bool searching = false;  // "go" sent, "bestmove" not yet read
    bool interrupted = false;
  };

  void work();
  void runJob(Job& job);
  Result<EngineLines> runSearch(const SearchRequest& request);
  Result<Done> ensureSession();
  void replaceRunning();  // mutex_ held
  void drop();

  PathResolver engine_;
  EngineOptions options_;
  PoisonableMutex sessionLock_;  // held by the engine thread for each request
  std::unique_ptr<EngineSession> session_;
  std::atomic<pid_t> pid_{0};

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::optional<Running> running_;
  bool closing_ = false;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace pawnforge
