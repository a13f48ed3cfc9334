/*
 * Turns one ChessComGame into a ScanGame and judges the player's moves from engine evaluations.
 * prepareGame replays the PGN into positions, marks the player's plies, and reads clocks, time
 * control, opening and label. positionsBefore and positionsAfter then name the position indices to
 * evaluate; evals[i] is the position before ply i and evals[i + 1] the one after it.
 * positionsAfter and judgePlayerMoves both need every before-evaluation already done.
 */
#include "chesscom/scan_game.h"

#include <algorithm>
#include <charconv>
#include <ctime>

#include "analysis/engine_output.h"
#include "chess/pgn.h"
#include "review/review_compose.h"
#include "review/special_moves.h"

namespace pf::server {

using chess::Color;

namespace {

constexpr int kScoreHold = 1500;  // where winning chances stop moving

// The whole text must parse as a non-negative number: "180" gives 180, while "3a" and "-1" give
// nothing.
std::optional<double> seconds(std::string_view text) {
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < 0) return std::nullopt;
  return v;
}

// The full-move number is the FEN's last field; a missing or unreadable field, or 0, gives 1.
int fullMoveOf(const std::string& fen) {
  const auto space = fen.rfind(' ');
  int n = 1;
  if (space != std::string::npos)
    std::from_chars(fen.data() + space + 1, fen.data() + fen.size(), n);
  return std::max(1, n);
}

std::string dateOf(long long epochSeconds) {
  const std::time_t t = static_cast<std::time_t>(epochSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%d/%m/%Y", &tm);
  return buf;
}

// "https://www.chess.com/openings/Italian-Game-Two-Knights" -> "Italian Game Two Knights"
std::string nameFromEcoUrl(std::string_view url) {
  const auto slash = url.rfind('/');
  std::string name(slash == std::string_view::npos ? url : url.substr(slash + 1));
  std::replace(name.begin(), name.end(), '-', ' ');
  return name;
}

// The opening from the move list, else Chess.com's own tags.
std::optional<chess::Opening> openingOf(const chess::GameLine& line, const std::string& pgn) {
  std::vector<std::string> sans;
  for (const auto& node : line.nodes) sans.push_back(node.san);
  if (auto o = chess::lookupOpening(sans)) return o;
  const auto games = chess::readPgn(pgn);
  if (games.empty()) return std::nullopt;
  const auto eco = games.front().tag("ECO");
  // A tag that is empty or "?" counts as no opening; without an ECOUrl tag, the code doubles as
  // the name.
  if (!eco || eco->empty() || *eco == "?") return std::nullopt;
  const auto url = games.front().tag("ECOUrl");
  return chess::Opening{*eco, url ? nameFromEcoUrl(*url) : *eco};
}

// Score after move i from White's side: a mate when the SAN says so, else the search's.
int scoreAfter(const ScanGame& g, const PositionEvals& evals, std::size_t i, Color mover) {
  // The position after a mate is never evaluated, so the score comes from the SAN: 10000 toward
  // the mover.
  if (g.line.nodes[i].san.find('#') != std::string::npos)
    return mover == Color::White ? 10000 : -10000;
  return evals[i + 1]->cp;
}

bool isEngineBest(const chess::GameNode& node, const PositionEval& before) {
  return node.uci == before.bestUci || node.san == before.bestSan;
}

double pawnsFor(Color mover, int cpWhite) {
  // Example: +300 gives 3.0 for White and -3.0 for Black; a mate is clamped to 15.0.
  const int cp = std::clamp(cpWhite, -kScoreHold, kScoreHold);
  return (mover == Color::White ? cp : -cp) / 100.0;
}

}  // namespace

// Full moves 1 to 10 are the opening, 11 to 26 the middlegame, and 27 onward the endgame.
Phase phaseOf(int moveNumber) {
  if (moveNumber <= 10) return Phase::Opening;
  if (moveNumber <= 26) return Phase::Middlegame;
  return Phase::Endgame;
}

std::optional<std::pair<double, double>> liveTimeControl(const std::string& text) {
  // A '/' marks a daily control such as "1/86400"; "180+2" gives 180 and 2, and "600" gives 600
  // and 0.
  if (text.empty() || text.find('/') != std::string::npos) return std::nullopt;
  const auto plus = text.find('+');
  const auto base = seconds(std::string_view(text).substr(0, plus));
  const auto inc = plus == std::string::npos ? std::optional<double>(0)
                                             : seconds(std::string_view(text).substr(plus + 1));
  if (!base || !inc) return std::nullopt;
  return std::make_pair(*base, *inc);
}

ScanGame prepareGame(ChessComGame game) {
  ScanGame g;
  g.line = reviewedLine(game.pgn);
  g.fens = reviewPositions(g.line);
  for (std::size_t i = 0; i < g.line.nodes.size(); ++i)
    if (fenTurn(g.fens[i]) == game.playerColor) g.playerPlies.push_back(i);
  const auto games = chess::readPgn(game.pgn);
  if (!games.empty()) g.clocks = games.front().clockSeconds;
  // One clock slot per ply lets judgePlayerMoves read clocks[i] even when the PGN has fewer or no
  // clock values.
  g.clocks.resize(g.line.nodes.size());
  if (const auto tc = liveTimeControl(game.timeControl)) {
    g.baseSeconds = tc->first;
    g.incrementSeconds = tc->second;
  }
  g.opening = openingOf(g.line, game.pgn);
  g.label =
      game.white + " contre " + game.black + ", " + game.timeClass + " du " + dateOf(game.endTime);
  g.game = std::move(game);
  return g;
}

std::vector<std::size_t> positionsBefore(const ScanGame& g) {
  return g.playerPlies;
}

std::vector<std::size_t> positionsAfter(const ScanGame& g, const PositionEvals& evals) {
  std::vector<std::size_t> after;
  for (const auto i : g.playerPlies) {
    const auto& node = g.line.nodes[i];
    // Mates and engine-best moves need no after-position, because judgePlayerMoves never reads one
    // for them.
    if (node.san.find('#') != std::string::npos) continue;
    if (!isEngineBest(node, *evals[i])) after.push_back(i + 1);
  }
  return after;
}

std::vector<PlayerMove> judgePlayerMoves(const ScanGame& g, const PositionEvals& evals) {
  std::vector<PlayerMove> moves;
  for (const auto i : g.playerPlies) {
    const auto& node = g.line.nodes[i];
    const auto& before = *evals[i];
    const Color mover = g.game.playerColor;
    PlayerMove m;
    m.fenBefore = g.fens[i];
    m.moveNumber = fullMoveOf(m.fenBefore);
    m.phase = phaseOf(m.moveNumber);
    m.san = node.san;
    m.bestUci = before.bestUci.empty() ? node.uci : before.bestUci;
    const bool best = isEngineBest(node, before);
    const bool mates = node.san.find('#') != std::string::npos;
    // Engine-best moves that do not mate keep PlayerMove's defaults; a best move that mates still
    // gets its chance loss and pawn drop, but no classification.
    if (!best || mates) {
      const int cpAfter = scoreAfter(g, evals, i, mover);
      const double chanceBefore = moverChance(mover, before.cp);
      const double chanceAfter = moverChance(mover, cpAfter);
      m.chanceLoss = std::max(0.0, chanceBefore - chanceAfter);
      if (!best) {
        m.classification = chess::classifyLoss(chanceBefore, chanceAfter);
        m.accuracy = chess::moveAccuracy(chanceBefore, chanceAfter);
      }
      // Example: White at +200 before and -100 after drops 2.0 - (-1.0) = 3.0 pawns; a gain counts
      // as 0.
      m.evalDropPawns = chess::roundOneDecimal(
          std::max(0.0, pawnsFor(mover, before.cp) - pawnsFor(mover, cpAfter)));
    }
    // The clock after the player's previous move, or the starting time for the first one.
    if (g.clocks[i]) {
      std::optional<double> previous;
      // Ply i - 2 is the same player's previous move. Example with 180+2: a base of 180 and a
      // clock of 175 after the move give 180 - 175 + 2 = 7 seconds spent.
      if (i >= 2 && g.clocks[i - 2])
        previous = g.clocks[i - 2];
      else if (i < 2)
        previous = g.baseSeconds;
      if (previous && g.incrementSeconds) {
        m.clockBefore = *previous;
        m.secondsSpent = std::max(0.0, *previous - *g.clocks[i] + *g.incrementSeconds);
      }
    }
    moves.push_back(std::move(m));
  }
  return moves;
}

}  // namespace pf::server
