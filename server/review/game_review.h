// The game review record: a verdict, an accuracy and a comment for every move of a game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chess/openings.h"
#include "chess/pgn.h"
#include "chess/scoring.h"
#include "chess/types.h"

namespace pf::server {

inline constexpr int kReviewMaxPlies = 140;

// Review searches have a fixed node budget on a cleared single-thread engine, so a position's
// evaluation never depends on timing or on what was searched before it. The interface uses the
// same figures (ui/src/chess/review.ts); data/vectors/review-replies.json records them.
enum class ReviewBudget { Quick, Deep };
inline constexpr std::uint64_t kQuickReviewNodes = 6000;
inline constexpr std::uint64_t kDeepReviewNodes = 150000;
inline constexpr std::uint64_t reviewNodes(ReviewBudget b) {
  return b == ReviewBudget::Quick ? kQuickReviewNodes : kDeepReviewNodes;
}

// One count per class: a side's rows add up to its moves.
struct ReviewSummary {
  double accuracy = 100;
  int brilliant = 0, great = 0, best = 0, excellent = 0, good = 0, theory = 0, inaccuracy = 0,
      mistake = 0, blunder = 0, missedWin = 0;
};

struct ReviewPly {
  int ply = 0;
  chess::Color mover = chess::Color::White;
  std::string san, uci, fenBefore, fenAfter;
  int evalCpWhite = 0;  // after the move
  std::optional<int> mateWhite;
  double winPercentWhite = 50;
  double accuracy = 100;
  chess::Classification classification = chess::Classification::Best;
  std::string bestSan, bestUci, playedText, bestText, commentFr;
};

struct GameReview {
  chess::PgnHeaders headers;
  std::optional<chess::Opening> opening;
  ReviewSummary whiteSummary, blackSummary;
  std::vector<ReviewPly> plies;
};

// What the review keeps of one position's search (first line only).
struct PositionEval {
  int cp = 0;  // White's side
  std::optional<int> mate;
  std::string bestSan, bestUci;
  std::vector<std::string> pvUci;  // the line from this position, for the sacrifice test
};

// The two best moves of a position, from a search with two lines (White's side).
struct TopTwo {
  std::string firstUci, firstSan;
  int firstCp = 0;
  std::optional<int> secondCp;  // none when the position has a single line
};

}  // namespace pf::server
