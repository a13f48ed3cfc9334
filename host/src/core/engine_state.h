#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine_session.h"
#include "poisonable_mutex.h"
#include "result.h"

namespace pawnforge {

// EngineState: at most one engine session, used by one call at a time. The session is started
// by the first search and dropped after any failure or a stop, so the next call starts afresh.
class EngineState {
 public:
  explicit EngineState(std::filesystem::path engine);

  Result<std::vector<std::string>> analyze(const std::string& fen, std::uint32_t depth,
                                           std::uint32_t multipv);
  // Waits for a running search, then ends the engine.
  Result<Done> stop();

  // The running engine's process id, 0 when there is none. Does not wait for the lock.
  pid_t enginePid() const { return pid_.load(); }
  const std::filesystem::path& enginePath() const { return engine_; }

 private:
  void drop();

  std::filesystem::path engine_;
  PoisonableMutex lock_;
  std::unique_ptr<EngineSession> session_;
  std::atomic<pid_t> pid_{0};
};

}  // namespace pawnforge
