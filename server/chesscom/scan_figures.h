// The figures of a diagnosis, every one counted from the judged games.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "chesscom/scan_game.h"

namespace pf::server {

struct JudgedGame {
  const ScanGame* game = nullptr;
  std::vector<PlayerMove> moves;
};

struct OpeningStat {
  std::string eco, name;
  int games = 0;
  double winRatePct = 0;
};

struct CriticalBlunder {
  std::string gameLabel;
  int moveNumber = 0;
  std::string playedSan;
  double evalDropPawns = 0;
  std::string fenBefore, bestUci;
  chess::Color playerColor = chess::Color::White;
  double chanceLoss = 0;  // orders the list; not sent
};

struct PhaseFigures {
  std::array<double, 3> accuracy{100, 100, 100};  // by Phase; 100 for a phase without moves
  std::array<int, 3> blunders{};
  std::array<int, 3> moves{};
};

struct ChessComScan {
  int gamesAnalyzed = 0;
  int wins = 0, draws = 0, losses = 0;
  double overallWinRatePct = 0;
  double overallAccuracy = 100;
  PhaseFigures phases;
  std::vector<OpeningStat> bestOpenings, weakestOpenings;
  int impulsiveBlunders = 0, timeTroubleBlunders = 0;
  int totalBlunders = 0;
  std::vector<CriticalBlunder> criticalBlunders;
  std::vector<std::string> trainingPriorities;
  std::string coachSynthesis;
};

inline constexpr std::size_t kOpeningsShown = 3;
inline constexpr std::size_t kCriticalShown = 5;
inline constexpr double kImpulsiveSeconds = 2.5;
inline constexpr double kImpulsiveClock = 60;
inline constexpr double kTimeTroubleClock = 20;

// Everything but the two texts (scan_texts.h).
ChessComScan scanFigures(const std::vector<JudgedGame>& games);

// The review's side accuracy: the mean of the moves' accuracies, one decimal.
double meanAccuracy(const std::vector<PlayerMove>& moves);
// Success rate in percent, one decimal: (wins + draws / 2) / games.
double successPct(int wins, int draws, int games);

}  // namespace pf::server
