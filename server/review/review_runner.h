// Runs a game review on the engine pool: every position at once across the engines, then the
// two-line searches the "great" verdict needs, then the record.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine_pool.h"
#include "review/game_review.h"

namespace pf::server {

struct ReviewOutcome {
  std::optional<GameReview> review;
  std::string error;  // French text when the engine failed
  bool cancelled = false;
};

// `done` runs once, on a pool thread (or the caller's thread for a game without moves).
void runReview(EnginePool& pool, const std::shared_ptr<SearchGroup>& group, std::string pgn,
               ReviewBudget budget, std::function<void(ReviewOutcome)> done);

// First line of one search as the review keeps it.
PositionEval positionEval(const std::string& fen, const std::vector<std::string>& output);

}  // namespace pf::server
