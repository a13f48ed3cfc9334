/*
 * Computes a diagnosis's figures from judged games. scanFigures makes one pass over the games to
 * count results, take per-game accuracy, fill per-phase move buckets, count blunders with their
 * clock flags and collect the blunder list. It then derives the rates and phase figures, has
 * addOpenings group the games by ECO code, and finally orders and trims the blunder list. The two
 * texts stay empty here.
 */
#include "chesscom/scan_figures.h"

#include <algorithm>
#include <map>

namespace pf::server {

using chess::Classification;

namespace {

bool isBlunder(const PlayerMove& m) {
  return m.classification == Classification::Blunder;
}

struct OpeningTally {
  std::string eco;
  std::vector<std::string> names;  // one per game, newest game first
  int games = 0, wins = 0, draws = 0;
};

// The name most games of the code carry; the newest game's on a tie.
std::string usualName(const std::vector<std::string>& names) {
  std::string best;
  int bestCount = 0;
  // Counts each name over the whole list; only a strictly larger count replaces the best, so the
  // earlier, newer name wins a tie. Example: A, B, B, A gives A.
  for (const auto& n : names) {
    const int c = static_cast<int>(std::count(names.begin(), names.end(), n));
    if (c > bestCount) {
      best = n;
      bestCount = c;
    }
  }
  return best;
}

void addOpenings(const std::vector<JudgedGame>& games, ChessComScan& scan) {
  std::map<std::string, OpeningTally> byEco;
  for (const auto& jg : games) {
    const auto& g = *jg.game;
    if (!g.opening) continue;
    auto& t = byEco[g.opening->eco];
    t.eco = g.opening->eco;
    t.names.push_back(g.opening->name);
    ++t.games;
    // A win is playerWon true and a draw is an empty playerWon; losses are whatever remains of
    // games.
    if (g.game.playerWon == true) ++t.wins;
    if (!g.game.playerWon) ++t.draws;
  }
  std::vector<OpeningStat> stats;
  bool someRepeated = false;
  // When no code was played twice, every single-game opening is kept, so a short scan still lists
  // openings.
  for (const auto& [eco, t] : byEco) someRepeated = someRepeated || t.games >= 2;
  for (const auto& [eco, t] : byEco) {
    // One game says little about an opening when others were played several times.
    if (someRepeated && t.games < 2) continue;
    stats.push_back({eco, usualName(t.names), t.games, successPct(t.wins, t.draws, t.games)});
  }
  auto strongFirst = stats;
  std::stable_sort(strongFirst.begin(), strongFirst.end(), [](const auto& a, const auto& b) {
    if (a.winRatePct != b.winRatePct) return a.winRatePct > b.winRatePct;
    return a.games > b.games;
  });
  // The 50% threshold puts each opening in best or weakest, never both. Example: 3 games with 1
  // win and 1 draw give 50.0, which counts as best.
  for (const auto& s : strongFirst)
    if (s.winRatePct >= 50 && scan.bestOpenings.size() < kOpeningsShown)
      scan.bestOpenings.push_back(s);
  auto weakFirst = stats;
  std::stable_sort(weakFirst.begin(), weakFirst.end(), [](const auto& a, const auto& b) {
    if (a.winRatePct != b.winRatePct) return a.winRatePct < b.winRatePct;
    return a.games > b.games;
  });
  for (const auto& s : weakFirst)
    if (s.winRatePct < 50 && scan.weakestOpenings.size() < kOpeningsShown)
      scan.weakestOpenings.push_back(s);
}

}  // namespace

double meanAccuracy(const std::vector<PlayerMove>& moves) {
  // No moves gives 100, the same as PhaseFigures' default for a phase without moves.
  if (moves.empty()) return 100;
  double sum = 0;
  for (const auto& m : moves) sum += m.accuracy;
  return chess::roundOneDecimal(sum / static_cast<double>(moves.size()));
}

double successPct(int wins, int draws, int games) {
  if (games == 0) return 0;
  // Example: 5 wins and 2 draws in 10 games give (5 + 1) / 10 * 100 = 60.0.
  return chess::roundOneDecimal((wins + draws / 2.0) / games * 100);
}

ChessComScan scanFigures(const std::vector<JudgedGame>& games) {
  ChessComScan scan;
  scan.gamesAnalyzed = static_cast<int>(games.size());
  std::array<std::vector<PlayerMove>, 3> byPhase;
  double accuracySum = 0;
  int gamesWithMoves = 0;
  for (const auto& jg : games) {
    const auto& g = *jg.game;
    if (g.game.playerWon == true)
      ++scan.wins;
    else if (g.game.playerWon == false)
      ++scan.losses;
    else
      ++scan.draws;
    // Overall accuracy is the mean of the games' own rounded means, over games with moves only;
    // games without moves still count in the results.
    if (!jg.moves.empty()) {
      accuracySum += meanAccuracy(jg.moves);
      ++gamesWithMoves;
    }
    for (const auto& m : jg.moves) {
      // The Phase value cast to int indexes the three buckets, in the order PhaseFigures uses.
      byPhase[static_cast<int>(m.phase)].push_back(m);
      if (!isBlunder(m)) continue;
      ++scan.totalBlunders;
      // Both the clock before the move and the time spent are needed. A blunder is impulsive when
      // it took under 2.5 s with more than 60 s left, and a time-trouble blunder when under 20 s
      // were left, so no blunder is both.
      if (m.secondsSpent && m.clockBefore) {
        if (*m.secondsSpent<kImpulsiveSeconds&& * m.clockBefore> kImpulsiveClock)
          ++scan.impulsiveBlunders;
        if (*m.clockBefore < kTimeTroubleClock) ++scan.timeTroubleBlunders;
      }
      scan.criticalBlunders.push_back({g.label, m.moveNumber, m.san, m.evalDropPawns, m.fenBefore,
                                       m.bestUci, g.game.playerColor, m.chanceLoss});
    }
  }
  scan.overallWinRatePct = successPct(scan.wins, scan.draws, scan.gamesAnalyzed);
  if (gamesWithMoves > 0)
    scan.overallAccuracy = chess::roundOneDecimal(accuracySum / gamesWithMoves);
  for (int p = 0; p < 3; ++p) {
    scan.phases.accuracy[p] = meanAccuracy(byPhase[p]);
    scan.phases.moves[p] = static_cast<int>(byPhase[p].size());
    scan.phases.blunders[p] =
        static_cast<int>(std::count_if(byPhase[p].begin(), byPhase[p].end(), isBlunder));
  }
  addOpenings(games, scan);
  // Worst first: the winning chance given away, then the material.
  std::stable_sort(scan.criticalBlunders.begin(), scan.criticalBlunders.end(),
                   [](const auto& a, const auto& b) {
                     if (a.chanceLoss != b.chanceLoss) return a.chanceLoss > b.chanceLoss;
                     return a.evalDropPawns > b.evalDropPawns;
                   });
  if (scan.criticalBlunders.size() > kCriticalShown) scan.criticalBlunders.resize(kCriticalShown);
  return scan;
}

}  // namespace pf::server
