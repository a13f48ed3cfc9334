/*
 * Rules for the verdicts beyond the plain loss grade: great, brilliant, theory, missed win and the
 * mate adjustments. Chances are win percentages from the mover's side. Material counts pawns as 1,
 * minor pieces as 3, rooks as 5 and queens as 9, with kings left out.
 */
#include "review/special_moves.h"

#include <algorithm>
#include <bit>

#include "chess/openings.h"

namespace pf::server {

using chess::Classification;
using chess::Color;
using chess::Role;

// winPercent is from White's side; if White's chance is w, Black's is 100 - w.
double moverChance(Color mover, int cpWhite) {
  const double white = chess::winPercent(cpWhite);
  return mover == Color::White ? white : 100 - white;
}

// Own material minus the opponent's, so a side up a rook for a knight scores +2.
int materialBalance(const chess::Position& pos, Color side) {
  static constexpr std::pair<Role, int> kValues[] = {
      {Role::Pawn, 1}, {Role::Knight, 3}, {Role::Bishop, 3}, {Role::Rook, 5}, {Role::Queen, 9}};
  int balance = 0;
  for (const auto& [role, value] : kValues) {
    balance += value * std::popcount(pos.pieces(side, role));
    balance -= value * std::popcount(pos.pieces(chess::opposite(side), role));
  }
  return balance;
}

bool greatCandidate(const chess::Position& before, const chess::Move& played, bool isEngineBest,
                    std::optional<chess::Square> previousCaptureSquare) {
  // Needs the engine's move and a real choice, so a position with one legal move never qualifies.
  if (!isEngineBest || before.legalMoves().size() < 2) return false;
  const auto target = before.at(played.to);
  const bool capture = target && target->color != before.turn();
  // Capturing on the square the previous move captured on is excluded. The target is read before
  // the move, so an en passant capture finds an empty square and does not count as a capture here.
  return !(capture && previousCaptureSquare == played.to);
}

bool isGreat(Color mover, const std::string& playedUci, const std::string& playedSan,
             const TopTwo& top) {
  if (playedUci != top.firstUci && playedSan != top.firstSan) return false;
  if (!top.secondCp) return false;
  // The played move must be the first line and lead the second line by at least kGreatMargin
  // points of the mover's chance.
  return moverChance(mover, top.firstCp) - moverChance(mover, *top.secondCp) >= kGreatMargin;
}

bool isSacrifice(const chess::Position& before, const std::vector<std::string>& line) {
  chess::Position pos = before;
  const Color mover = before.turn();
  const int start = materialBalance(before, mover);
  int opponentPlies = 0;
  // Plays at most kSacrificePlies moves of the line. After each opponent reply (odd k), the
  // mover's balance must be at most the starting balance minus kSacrificeMaterial, or there is no
  // sacrifice.
  for (std::size_t k = 0; k < line.size() && k < kSacrificePlies; ++k) {
    const auto move = pos.parseUci(line[k]);
    // An unparsable move ends the walk, and the replies checked so far decide.
    if (!move) break;
    pos.play(*move);
    if (k % 2 == 1) {
      ++opponentPlies;
      if (materialBalance(pos, mover) > start - kSacrificeMaterial) return false;
    }
  }
  // At least one opponent reply must have been checked, so a line holding only the played move is
  // never a sacrifice.
  return opponentPlies > 0;
}

bool isBrilliant(Classification base, double chanceAfter, const chess::Position& before,
                 const std::vector<std::string>& line) {
  return (base == Classification::Best || base == Classification::Excellent) &&
         chanceAfter > kLosingChance && isSacrifice(before, line);
}

bool isTheory(bool fromStart, const std::vector<std::string>& sans, std::size_t plies) {
  // Only games from the standard start qualify. The first plies SANs must equal the start of some
  // table line; longer lines also match.
  if (!fromStart || plies > sans.size()) return false;
  for (const auto& entry : chess::openingTable()) {
    if (entry.moves.size() < plies) continue;
    if (std::equal(sans.begin(), sans.begin() + static_cast<std::ptrdiff_t>(plies),
                   entry.moves.begin()))
      return true;
  }
  return false;
}

Classification mateRules(Classification base, Color mover, std::optional<int> mateBefore,
                         std::optional<int> mateAfter, bool isEngineBest) {
  // sign puts White-side mate counts in the mover's view. mates is a mate for the mover, including
  // 0 for a mate just given; mated is a mate against the mover.
  const int sign = mover == Color::White ? 1 : -1;
  const auto mates = [&](std::optional<int> m) { return m && *m * sign >= 0; };
  const auto mated = [&](std::optional<int> m) { return m && *m * sign < 0; };
  const bool error = base == Classification::Inaccuracy || base == Classification::Mistake ||
                     base == Classification::Blunder;
  // An error that still keeps a forced mate becomes Excellent. A non-best move that walks into a
  // new forced mate against the mover becomes Mistake, unless it is already a Blunder.
  if (mates(mateAfter) && error) return Classification::Excellent;
  if (!isEngineBest && mated(mateAfter) && !mated(mateBefore) && base != Classification::Blunder)
    return Classification::Mistake;
  return base;
}

bool isMissedWin(Classification base, std::optional<Classification> previousBase,
                 double chanceBefore, double chanceAfter) {
  const auto isError = [](Classification c) {
    return c == Classification::Mistake || c == Classification::Blunder;
  };
  // A missed win needs this move and the previous one to both be Mistake or Blunder, with this
  // move taking the mover from at least kWinningChance to below it.
  return isError(base) && previousBase && isError(*previousBase) &&
         chanceBefore >= kWinningChance && chanceAfter < kWinningChance;
}

}  // namespace pf::server
