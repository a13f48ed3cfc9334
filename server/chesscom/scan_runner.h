// Runs a diagnosis on the engine pool. A few games are in progress at a time (one more than
// there are engines), so the engines stay busy while each game's second round of searches
// follows its first without waiting behind every other game, and progress moves game by game.
// A position met in several games is searched once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chesscom/game_record.h"
#include "chesscom/scan_figures.h"
#include "engine/engine_pool.h"

namespace pf::server {

struct ScanOutcome {
  std::optional<ChessComScan> scan;
  std::string error;  // French text when an engine failed
  bool cancelled = false;
};

inline constexpr int kScanDepth = 8;  // the game review's depth

// `progress` (games done, games in all) and `done` run on pool threads; `done` runs once.
void runScan(EnginePool& pool, const std::shared_ptr<SearchGroup>& group,
             std::vector<ChessComGame> games, std::function<void(int, int)> progress,
             std::function<void(ScanOutcome)> done);

// The whole diagnosis from judged games: figures, priorities and synthesis.
ChessComScan composeScan(const std::vector<JudgedGame>& games);

}  // namespace pf::server
