// The review built from the engine's evaluations: the interface's local review, move for move,
// plus the verdicts of special_moves.h.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "chess/game.h"
#include "review/game_review.h"

namespace pf::server {

// The game's main line as reviewed: the first 140 moves.
chess::GameLine reviewedLine(std::string_view pgn);

// The positions to search: the root, then the position after each move (n + 1 for n moves),
// written by the rules library.
std::vector<std::string> reviewPositions(const chess::GameLine& line);

// Moves whose position gets a second search with two lines (candidates for "great").
std::vector<std::size_t> pliesNeedingTopTwo(const chess::GameLine& line,
                                            const std::vector<PositionEval>& evals);

// `evals` has one entry per position of reviewPositions; `topTwo` one per move (set for the
// moves listed by pliesNeedingTopTwo).
GameReview composeReview(chess::PgnHeaders headers, const chess::GameLine& line,
                         const std::vector<PositionEval>& evals,
                         const std::vector<std::optional<TopTwo>>& topTwo);

}  // namespace pf::server
