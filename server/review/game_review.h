// The game review record: a verdict, an accuracy and a comment for every move of a game.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chess/openings.h"
#include "chess/pgn.h"
#include "chess/scoring.h"
#include "chess/types.h"

namespace pf::server {

inline constexpr int kReviewMaxPlies = 140;
inline constexpr int kReviewDepth = 8;

struct ReviewSummary {
  double accuracy = 100;
  int best = 0, good = 0, inaccuracy = 0, mistake = 0, blunder = 0;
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
