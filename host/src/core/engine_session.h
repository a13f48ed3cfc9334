#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "line_reader.h"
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
  // Starts the engine, shakes hands ("uci"/"uciok") and sets the fixed options.
  static Result<std::unique_ptr<EngineSession>> start(const std::filesystem::path& engine);

  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;
  // Kills the process and waits for it: a session is only ever dropped after a failure or a stop.
  ~EngineSession();

  // One search; returns every line after "readyok" up to and including the "bestmove" line.
  Result<std::vector<std::string>> search(std::string_view fen, std::uint32_t depth,
                                          std::uint32_t multipv);

  pid_t pid() const { return pid_; }

 private:
  EngineSession(pid_t pid, int input, int output)
      : pid_(pid), input_(input), reader_(output), output_(output) {}

  Result<Done> sendLine(std::string_view text);
  Result<std::vector<std::string>> readUntil(std::string_view prefix);

  pid_t pid_;
  int input_;
  LineReader reader_;
  int output_;
};

}  // namespace pawnforge
