// One engine search as the pool runs it, and what comes back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pf::server {

struct SearchRequest {
  std::string fen;              // already checked and written by the rules library
  int depth = 13;               // clamped to 1..22 before the engine sees it
  int multipv = 1;              // clamped to 1..6
  std::optional<int> limitElo;  // play at this strength (clamped to the engine's range)
  // A repeatable search: "go nodes {n}" from a cleared hash ("ucinewgame"), depth not used.
  // With one thread, the same position and budget then always give the same lines.
  std::uint64_t nodes = 0;
};

struct SearchOutcome {
  enum class Status { Done, Failed, Cancelled };
  Status status = Status::Done;
  // Every line after "readyok" up to and including the "bestmove" line, trimmed.
  std::vector<std::string> lines;
  std::string error;  // French text when Failed

  bool ok() const { return status == Status::Done; }
  static SearchOutcome failed(std::string text) { return {Status::Failed, {}, std::move(text)}; }
  static SearchOutcome cancelled() { return {Status::Cancelled, {}, {}}; }
};

}  // namespace pf::server
