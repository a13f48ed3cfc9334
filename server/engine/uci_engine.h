// One Stockfish process and its UCI dialogue.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/child_process.h"
#include "engine/search_request.h"
#include "engine/uci_limits.h"

namespace pf::server {

using engine::ChildProcess;

struct EngineSettings {
  std::string path = "/usr/games/stockfish";
  int threads = 1;  // one thread per engine: the pool gives the parallelism
  // 16 MB, as the desktop's review engines: a repeatable search gives the same lines only on
  // the same hash size.
  int hashMb = 16;
  // Time a search may take beyond its own 8-second limit, and an "isready" may take, before the
  // engine counts as hung (a frozen engine costs its client no more than that).
  std::chrono::milliseconds grace{2000};
  // A started engine kept ready, so that a search whose engine dies or hangs is tried again at
  // once rather than after a new engine has started.
  bool spare = true;
};

// The engine stopped answering or exited; the pool replaces it.
struct EngineFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct EloRange {
  int min = 1350;
  int max = 2850;
};

class UciEngine {
 public:
  static constexpr int kMoveTimeMs = engine::kMoveTimeMs;

  // Starts the process, runs the "uci" handshake and sets the options; throws EngineFailure
  // with a French text.
  explicit UciEngine(const EngineSettings& settings);

  // Runs one search; `cancelled` is read just before "go" is sent. Throws EngineFailure.
  // Returns no lines when the search was cancelled before it started.
  std::vector<std::string> search(const SearchRequest& request, const std::atomic<bool>& cancelled);
  // Asks a running search to end now (any thread); nothing when idle.
  void requestStop();

  EloRange eloRange() const { return elo_; }
  pid_t pid() const { return process_->pid(); }

 private:
  void send(const std::string& line);
  std::vector<std::string> readUntil(std::string_view prefix,
                                     ChildProcess::Clock::time_point deadline);

  EngineSettings settings_;
  std::unique_ptr<ChildProcess> process_;
  EloRange elo_;
  bool limited_ = false;
  std::mutex writeMutex_;  // guards writes and `searching_` against requestStop
  bool searching_ = false;
};

// "go depth d movetime 8000" with the depth clamped like the desktop's: 1..22.
int clampDepth(int depth);
int clampMultipv(int multipv);

}  // namespace pf::server
