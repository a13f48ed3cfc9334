#include "engine_state.h"

#include <csignal>

namespace pawnforge {

EngineState::EngineState(std::filesystem::path engine) : engine_(std::move(engine)) {
  // A write to an engine that died must come back as an error, not end the host.
  std::signal(SIGPIPE, SIG_IGN);
}

void EngineState::drop() {
  session_.reset();
  pid_ = 0;
}

Result<std::vector<std::string>> EngineState::analyze(const std::string& fen, std::uint32_t depth,
                                                      std::uint32_t multipv) {
  auto guard = lock_.lock();
  if (!guard) return guard.failure();
  if (!session_) {
    auto started = EngineSession::start(engine_);
    if (!started) return started.failure();
    session_ = std::move(started).value();
    pid_ = session_->pid();
  }
  auto lines = session_->search(fen, depth, multipv);
  if (!lines) drop();
  return lines;
}

Result<Done> EngineState::stop() {
  auto guard = lock_.lock();
  if (!guard) return guard.failure();
  drop();
  return Done{};
}

}  // namespace pawnforge
