#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/child_process.h"
#include "result.h"

namespace pawnforge {

inline constexpr const char* kEngineStopped = "Stockfish s'est arrêté";
inline constexpr const char* kInvalidFen = "FEN invalide";

// At most 100 bytes and no C0/C1 control character (so it cannot break the UCI line).
bool isAcceptableFen(std::string_view fen);
std::uint32_t clampDepth(std::uint32_t depth);
std::uint32_t clampMultiPv(std::uint32_t multipv);

// One running engine process and its UCI dialogue.
class EngineSession {
 public:
  // Starts the engine, shakes hands ("uci"/"uciok") and sets the fixed options (the live
  // engine: 2 threads, 64 MB; the review engines: 1 thread, 16 MB).
  static Result<std::unique_ptr<EngineSession>> start(const std::filesystem::path& engine,
                                                      std::uint32_t threads = 2,
                                                      std::uint32_t hashMb = 64);

  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;
  // Kills the process and waits for it: a session is only ever dropped after a failure or a stop.
  ~EngineSession();

  // A search in three steps, so that its owner can decide at the last moment whether to start
  // it and can interrupt it from another thread once it runs:
  // prepare: MultiPV, "isready"/"readyok", the position. `fresh` first empties the hash
  // ("ucinewgame"), so the search does not depend on the ones before it.
  Result<Done> prepare(std::string_view fen, std::uint32_t multipv, bool fresh = false);
  // go: the "go" line itself ("go depth {d} movetime 8000", or "go nodes {n}" when fixed).
  Result<Done> go(std::uint32_t depth, std::uint64_t fixedNodes = 0);
  // collect: every line up to and including the "bestmove" line.
  Result<std::vector<std::string>> collect() { return readUntil("bestmove"); }
  // Asks a running search to end now; it still answers with its "bestmove" line. Must not
  // overlap another write to the engine (the owner serialises it with `go`).
  Result<Done> interrupt() { return sendLine("stop"); }

  pid_t pid() const { return process_->pid(); }

 private:
  explicit EngineSession(std::unique_ptr<pf::engine::ChildProcess> process)
      : process_(std::move(process)) {}

  Result<Done> sendLine(std::string_view text);
  Result<std::vector<std::string>> readUntil(std::string_view prefix);

  std::unique_ptr<pf::engine::ChildProcess> process_;
};

}  // namespace pawnforge
