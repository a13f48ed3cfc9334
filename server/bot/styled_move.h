// The bot's choice among the engine's lines: the Elo sets how far below the best line it may
// stray and how much noise it adds, the playstyle's weights favour king attack, solidity,
// simplification or tension.
#pragma once

#include <string>
#include <vector>

#include "bot/playstyles.h"
#include "bot/random_source.h"
#include "chess/position.h"

namespace pf::server {

struct Candidate {
  std::string uci;
  int eval = 0;  // from the mover's side
};

struct StyledChoice {
  std::string uci, san;
  std::size_t candidate = 0;  // index into the candidates given
};

// Halves rounded up, as the interface rounds.
long roundHalfUp(double x);
int clampBotElo(int elo);
// Search depth for the bot's Elo: 6 below 1000, 9 below 1700, 12 below 2300, else 15.
int botDepth(int elo);
// Centipawns below the best line a candidate may be: round(370 ((3250 - elo) / 2850)^2 + 28).
int styleWindow(int elo);
// Noise amplitude: max(3, round((3200 - elo) / 45)).
int noiseAmplitude(int elo);

// Style score parts of one legal move, before weighting.
struct StyleTerms {
  double kingAttack = 0, solidity = 0, simplification = 0, tension = 0;
};
StyleTerms styleTerms(const chess::Position& pos, const chess::Move& move);
double styleBonus(const StyleTerms& terms, const StyleWeights& weights);

// Draws one noise value per legal candidate inside the window, in rank order. `candidates` must
// not be empty.
StyledChoice chooseStyledMove(const chess::Position& pos, const std::vector<Candidate>& candidates,
                              const Playstyle& style, int elo, const RandomSource& random);

}  // namespace pf::server
