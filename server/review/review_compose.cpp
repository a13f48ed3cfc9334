/*
 * Turns per-position engine evaluations into a move-by-move review. judge rates one move from the
 * evaluations before and after it. pliesNeedingTopTwo uses judge to choose which moves get a
 * two-line search. composeReview runs judge for every move, then may upgrade the verdict to
 * theory, brilliant, great or missed win, and fills in texts, accuracies and per-side counts.
 * evals must hold one entry per position (moves + 1); topTwo is read only where it is set.
 */
#include "review/review_compose.h"

#include "analysis/engine_output.h"
#include "chess/french.h"
#include "chess/position.h"
#include "review/special_moves.h"

namespace pf::server {

using chess::Classification;
using chess::Color;

namespace {

constexpr std::string_view kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The interface's verdict for one move, before the server's own verdicts.
struct MoveJudgement {
  Color mover = Color::White;
  std::string fenBefore;
  int cpAfter = 0;
  std::optional<int> mateAfter;
  double before = 50, after = 50;  // mover's chances
  bool isEngineBest = false;
  Classification base = Classification::Best;
};

// Judges move i from evals[i], the position before it, and evals[i + 1], the position after it.
// The mover comes from the FEN before the move, so a root with Black to move makes Black the first
// mover.
MoveJudgement judge(const chess::GameLine& line, const std::vector<PositionEval>& evals,
                    std::size_t i) {
  const auto& node = line.nodes[i];
  MoveJudgement j;
  j.fenBefore = i == 0 ? line.rootFen : line.nodes[i - 1].fen;
  j.mover = fenTurn(j.fenBefore);
  const auto& s = evals[i];
  // A '#' in the SAN marks checkmate. The after-score is then pinned to +10000 for a White mover
  // or -10000 for Black, with mate distance 0, instead of being read from the next search.
  if (node.san.find('#') != std::string::npos) {
    j.cpAfter = j.mover == Color::White ? 10000 : -10000;
    j.mateAfter = 0;
  } else {
    j.cpAfter = evals[i + 1].cp;
    j.mateAfter = evals[i + 1].mate;
  }
  // Both chances are from the mover's side, so classifyLoss grades the drop from before to after.
  j.before = moverChance(j.mover, s.cp);
  j.after = moverChance(j.mover, j.cpAfter);
  // Either notation matching the engine's first move is enough for the move to count as best.
  j.isEngineBest = node.uci == s.bestUci || node.san == s.bestSan;
  const auto lossVerdict =
      j.isEngineBest ? Classification::Best : chess::classifyLoss(j.before, j.after);
  // mateRules may override the loss verdict when a forced mate exists after the move.
  j.base = mateRules(lossVerdict, j.mover, s.mate, j.mateAfter, j.isEngineBest);
  return j;
}

// Gives the destination square of a capture, read from UCI characters 2–3 ("e4d5" gives d5). It
// returns none for a non-capture or a UCI shorter than four characters.
std::optional<chess::Square> captureSquare(const chess::GameNode& node) {
  if (!node.isCapture || node.uci.size() < 4) return std::nullopt;
  return chess::parseSquare(std::string_view(node.uci).substr(2, 2));
}

void count(ReviewSummary& s, Classification c) {
  switch (c) {
    case Classification::Brilliant:
      ++s.brilliant;
      break;
    case Classification::Great:
      ++s.great;
      break;
    case Classification::Best:
      ++s.best;
      break;
    case Classification::Excellent:
      ++s.excellent;
      break;
    case Classification::Good:
      ++s.good;
      break;
    case Classification::Theory:
      ++s.theory;
      break;
    case Classification::Inaccuracy:
      ++s.inaccuracy;
      break;
    case Classification::Mistake:
      ++s.mistake;
      break;
    case Classification::Blunder:
      ++s.blunder;
      break;
    case Classification::MissedWin:
      ++s.missedWin;
      break;
  }
}

// Averages a side's move accuracies to one decimal. A side with no moves scores 100, as Black does
// in a one-move game.
double meanAccuracy(const std::vector<double>& list) {
  if (list.empty()) return 100;
  double sum = 0;
  for (double a : list) sum += a;
  return chess::roundOneDecimal(sum / static_cast<double>(list.size()));
}

}  // namespace

chess::GameLine reviewedLine(std::string_view pgn) {
  auto line = chess::loadPgnMainLine(pgn);
  // Only the first kReviewMaxPlies (140) half-moves are kept, before any position is searched.
  if (line.nodes.size() > kReviewMaxPlies) line.nodes.resize(kReviewMaxPlies);
  return line;
}

std::vector<std::string> reviewPositions(const chess::GameLine& line) {
  std::vector<std::string> fens;
  const auto root = chess::Position::fromFen(line.rootFen);
  // A parsable root is rewritten by Position, so the first FEN uses the rules library's spelling.
  // An unparsable root is passed on as written.
  fens.push_back(root ? root->fen() : line.rootFen);
  for (const auto& node : line.nodes) fens.push_back(node.fen);
  return fens;
}

std::vector<std::size_t> pliesNeedingTopTwo(const chess::GameLine& line,
                                            const std::vector<PositionEval>& evals) {
  std::vector<std::size_t> plies;
  for (std::size_t i = 0; i < line.nodes.size(); ++i) {
    const auto j = judge(line, evals, i);
    // Only engine-best moves can become great, so other moves skip the parsing. A move whose UCI
    // fails to parse in the position before it is skipped too.
    if (!j.isEngineBest) continue;
    const auto before = chess::Position::fromFen(j.fenBefore);
    const auto played = before ? before->parseUci(line.nodes[i].uci) : std::nullopt;
    if (!played) continue;
    // The previous move's capture square lets greatCandidate rule out a recapture on that square.
    const auto previous = i == 0 ? std::nullopt : captureSquare(line.nodes[i - 1]);
    if (greatCandidate(*before, *played, true, previous)) plies.push_back(i);
  }
  return plies;
}

GameReview composeReview(chess::PgnHeaders headers, const chess::GameLine& line,
                         const std::vector<PositionEval>& evals,
                         const std::vector<std::optional<TopTwo>>& topTwo) {
  GameReview review;
  review.headers = std::move(headers);
  if (line.nodes.empty()) return review;
  std::vector<std::string> sans;
  for (const auto& node : line.nodes) sans.push_back(node.san);
  review.opening = chess::lookupOpening(sans);

  // Compared as text, so a start position written with other counters does not allow theory.
  const bool fromStart = line.rootFen == kStartFen;
  std::vector<double> accuracies[2];
  std::optional<Classification> previousBase;
  for (std::size_t i = 0; i < line.nodes.size(); ++i) {
    const auto& node = line.nodes[i];
    const auto& s = evals[i];
    const auto j = judge(line, evals, i);

    Classification c = j.base;
    const bool sound =
        c == Classification::Best || c == Classification::Excellent || c == Classification::Good;
    const auto before = chess::Position::fromFen(j.fenBefore);
    // Upgrades are tried in order. A sound move that is still in the opening table becomes Theory;
    // i + 1 makes the table cover every move up to this one. Otherwise a Best or Excellent move
    // may become Brilliant, then Great. Otherwise an error may become MissedWin.
    if (sound && isTheory(fromStart, sans, i + 1)) {
      c = Classification::Theory;
    } else if (c == Classification::Best || c == Classification::Excellent) {
      std::vector<std::string> continuation{node.uci};
      // The sacrifice test follows the played move, then the engine's line from the position after
      // it.
      continuation.insert(continuation.end(), evals[i + 1].pvUci.begin(), evals[i + 1].pvUci.end());
      if (before && isBrilliant(c, j.after, *before, continuation))
        c = Classification::Brilliant;
      else if (i < topTwo.size() && topTwo[i] && isGreat(j.mover, node.uci, node.san, *topTwo[i]))
        c = Classification::Great;
    } else if (isMissedWin(c, previousBase, j.before, j.after)) {
      c = Classification::MissedWin;
    }
    // The next move's MissedWin test sees this move's base verdict, before any upgrade.
    previousBase = j.base;

    ReviewPly p;
    p.ply = static_cast<int>(i) + 1;
    p.mover = j.mover;
    p.san = node.san;
    p.uci = node.uci;
    p.fenBefore = j.fenBefore;
    p.fenAfter = node.fen;
    p.evalCpWhite = j.cpAfter;
    p.mateWhite = j.mateAfter;
    p.winPercentWhite = chess::winPercent(j.cpAfter);
    // Engine-best moves score 100 whatever the change in chances; other moves go through
    // moveAccuracy on the mover's chances.
    p.accuracy = j.isEngineBest ? 100 : chess::moveAccuracy(j.before, j.after);
    p.classification = c;
    // An empty best move, from a search without a line, falls back to the played move, so bestText
    // always describes a move.
    p.bestSan = s.bestSan.empty() ? node.san : s.bestSan;
    p.bestUci = s.bestUci.empty() ? node.uci : s.bestUci;
    p.bestText = chess::describeMove(j.fenBefore, p.bestUci);
    p.playedText = chess::describeMove(j.fenBefore, node.uci);
    p.commentFr =
        chess::verdictText(c, j.isEngineBest, p.bestText, s.cp, s.mate, j.cpAfter, j.mateAfter);

    // Index 0 is White and 1 is Black. Accuracies and counts go to the mover's summary, so each
    // side's counts add up to its moves.
    const int side = j.mover == Color::White ? 0 : 1;
    accuracies[side].push_back(p.accuracy);
    count(side == 0 ? review.whiteSummary : review.blackSummary, c);
    review.plies.push_back(std::move(p));
  }
  review.whiteSummary.accuracy = meanAccuracy(accuracies[0]);
  review.blackSummary.accuracy = meanAccuracy(accuracies[1]);
  return review;
}

}  // namespace pf::server
