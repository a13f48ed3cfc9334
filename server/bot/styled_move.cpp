/*
 * Scores engine candidate moves for a bot playstyle. The Elo sets the search depth, how far below
 * the best evaluation a move may fall and still count, and how much random noise is added. Each
 * remaining move gets heuristic terms for king attack, solidity, simplification and tension,
 * weighted by how far the style's weights differ from 1. chooseStyledMove adds evaluation loss,
 * style bonus and noise, and returns the move with the highest score.
 */
#include "bot/styled_move.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace pf::server {

using chess::Color;
using chess::Role;

namespace {

int totalMaterial(const chess::Position& pos) {
  // Kings carry no value, so captures and promotions change the total while king moves do not.
  static constexpr std::pair<Role, int> kValues[] = {
      {Role::Pawn, 1}, {Role::Knight, 3}, {Role::Bishop, 3}, {Role::Rook, 5}, {Role::Queen, 9}};
  int total = 0;
  for (const auto& [role, value] : kValues)
    total += value * (std::popcount(pos.pieces(Color::White, role)) +
                      std::popcount(pos.pieces(Color::Black, role)));
  return total;
}

int queens(const chess::Position& pos) {
  return std::popcount(pos.pieces(Color::White, Role::Queen)) +
         std::popcount(pos.pieces(Color::Black, Role::Queen));
}

std::optional<chess::Square> kingSquare(const chess::Position& pos, Color color) {
  const auto kings = pos.pieces(color, Role::King);
  if (!kings) return std::nullopt;
  // The index of the lowest set bit gives the king's square.
  return std::countr_zero(kings);
}

}  // namespace

long roundHalfUp(double x) {
  // Halves round upward: 2.5 gives 3 and -2.5 gives -2.
  return static_cast<long>(std::floor(x + 0.5));
}

int clampBotElo(int elo) {
  return std::clamp(elo, 400, 3200);
}

// For example, Elo 1400 searches to depth 9 and Elo 2300 to depth 15.
int botDepth(int elo) {
  if (elo < 1000) return 6;
  if (elo < 1700) return 9;
  if (elo < 2300) return 12;
  return 15;
}

int styleWindow(int elo) {
  // Elo 400 gives x = 1 and a window of 398 centipawns; Elo 1400 gives x ≈ 0.649 and 184; Elo 3200
  // gives 28.
  const double x = (3250.0 - clampBotElo(elo)) / 2850.0;
  return static_cast<int>(roundHalfUp(370.0 * x * x + 28.0));
}

int noiseAmplitude(int elo) {
  // Elo 400 gives 62, Elo 1400 gives 40, and the strongest bots keep a floor of 3;
  // chooseStyledMove centres the noise, so it spans ±amplitude/2.
  return std::max(3, static_cast<int>(roundHalfUp((3200.0 - clampBotElo(elo)) / 45.0)));
}

StyleTerms styleTerms(const chess::Position& pos, const chess::Move& move) {
  const Color mover = pos.turn();
  const auto piece = pos.at(move.from);
  const bool capture = pos.at(move.to).has_value();
  const std::string san = pos.san(move);
  chess::Position after = pos;
  after.play(move);
  const bool check = after.isCheck();
  // The material the move removes: capturing a knight gives 3, and a promotion makes it negative.
  const int removed = totalMaterial(pos) - totalMaterial(after);
  const bool queenGone = queens(after) < queens(pos);
  const int file = chess::fileOf(move.to);
  const int rank = chess::rankOf(move.to);
  // The rank counted from the mover's own back rank, so rank 7 is 0 for Black.
  const int rel = mover == Color::White ? rank : 7 - rank;

  StyleTerms t;
  if (check) t.kingAttack += 85;
  if (const auto king = kingSquare(pos, chess::opposite(mover))) {
    const int d = std::abs(file - chess::fileOf(*king)) + std::abs(rank - chess::rankOf(*king));
    // Manhattan distance from the destination to the enemy king, worth 10 per step under 8: next
    // to the king (d = 1) gives 70.
    t.kingAttack += 10 * std::max(0, 8 - d);
  }
  if (rel >= 4) t.kingAttack += 28;

  // Matches both O-O and O-O-O.
  if (san.rfind("O-O", 0) == 0) t.solidity += 115;
  // The central block of files c–f and ranks 3–6.
  if (file >= 2 && file <= 5 && rank >= 2 && rank <= 5) t.solidity += 26;
  if (piece && (piece->role == Role::Knight || piece->role == Role::Bishop) && rel <= 3)
    t.solidity += 30;

  // Capturing a knight gives 72; a quiet move loses 10 more below.
  t.simplification = 24.0 * removed;
  if (queenGone) t.simplification += 95;
  if (!capture) t.simplification -= 10;

  if (check) t.tension += 45;
  t.tension += queenGone ? -90 : 25;
  if (removed == 0 && rel >= 3) t.tension += 35;
  return t;
}

double styleBonus(const StyleTerms& t, const StyleWeights& w) {
  // A weight of 1 is neutral: a kingAttack weight of 1.5 on a checking term of 85 adds 42.5.
  return (w.kingAttack - 1) * t.kingAttack + (w.solidity - 1) * t.solidity +
         (w.simplification - 1) * t.simplification + (w.tacticalTension - 1) * t.tension;
}

StyledChoice chooseStyledMove(const chess::Position& pos, const std::vector<Candidate>& candidates,
                              const Playstyle& style, int elo, const RandomSource& random) {
  // candidates must not be empty; runBotMove's styled path checks this before calling.
  int best = candidates.front().eval;
  for (const auto& c : candidates) best = std::max(best, c.eval);
  const int window = styleWindow(elo);
  const double amplitude = noiseAmplitude(elo);

  struct Scored {
    std::size_t index;
    std::string uci, san;
    double score;
  };
  std::vector<Scored> scored;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto& c = candidates[i];
    // With best 50 and window 184, moves under -134 are dropped; the best move always stays, so
    // scored is never empty.
    if (c.eval < best - window) continue;
    const auto move = pos.parseUci(c.uci);
    if (!move) {
      // An unparseable move is kept with a score no real move reaches, with its UCI standing in
      // for the SAN.
      scored.push_back({i, c.uci, c.uci, -99999});
      continue;
    }
    const double bonus = styleBonus(styleTerms(pos, *move), style.weights);
    const double noise = (random() - 0.5) * amplitude;
    // A move 20 below the best starts at -11, before its style bonus and noise are added.
    scored.push_back({i, c.uci, pos.san(*move), 0.55 * (c.eval - best) + bonus + noise});
  }
  // The sort is stable, so equal scores keep the engine's order.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const Scored& a, const Scored& b) { return a.score > b.score; });
  return {scored.front().uci, scored.front().san, scored.front().index};
}

}  // namespace pf::server
