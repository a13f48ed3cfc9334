/*
 * Assembles the analysis reply from parsed engine lines. The first line (the lowest multipv)
 * supplies the evaluation, which stays neutral when there are no lines, and the win percentage is
 * computed from it. The opening is looked up only when the request sent a move list.
 */
#include "analysis/position_analysis.h"

#include "chess/scoring.h"

namespace pf::server {

PositionAnalysis buildPositionAnalysis(std::string fen, EngineLineSet set,
                                       const std::optional<std::vector<std::string>>& movesSan) {
  PositionAnalysis a;
  a.fen = std::move(fen);
  a.turn = set.turn;
  if (!set.lines.empty()) {
    a.evalCpWhite = set.lines.front().evalCpWhite;
    a.mateWhite = set.lines.front().mateWhite;
  }
  a.winPercentWhite = chess::winPercent(a.evalCpWhite);
  if (movesSan) a.opening = chess::lookupOpening(*movesSan);
  a.lines = std::move(set.lines);
  return a;
}

}  // namespace pf::server
