// One game of a diagnosis: what must be searched, and the searched player's moves judged with
// the game review's rules (winning chances, classifyLoss, moveAccuracy, the engine's best move
// counting as "best" with accuracy 100, a mating move scored as a mate).
//
// Only the player's moves are judged, so only two kinds of positions are searched: the one
// before each of the player's moves, then the one after it when the move was not the engine's
// best and did not mate (a best move is "best" with accuracy 100 whatever follows).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chess/game.h"
#include "chess/openings.h"
#include "chess/scoring.h"
#include "chesscom/game_record.h"
#include "review/game_review.h"

namespace pf::server {

enum class Phase { Opening, Middlegame, Endgame };

// Moves 1-10, 11-26, 27 and after.
Phase phaseOf(int moveNumber);

struct ScanGame {
  ChessComGame game;
  std::string label;  // "ana_fr contre bob, blitz du 14/03/2026"
  std::optional<chess::Opening> opening;
  chess::GameLine line;                                 // main line, cut like the review's
  std::vector<std::string> fens;                        // position before move i is fens[i]
  std::vector<std::size_t> playerPlies;                 // indexes of the player's moves
  std::vector<std::optional<double>> clocks;            // "[%clk]" after each move, seconds
  std::optional<double> baseSeconds, incrementSeconds;  // live time controls only
};

ScanGame prepareGame(ChessComGame game);

struct PlayerMove {
  int moveNumber = 0;  // full-move number of the game
  Phase phase = Phase::Opening;
  std::string san, fenBefore, bestUci;
  double accuracy = 100;
  chess::Classification classification = chess::Classification::Best;
  double chanceLoss = 0;     // mover's winning chance lost, points
  double evalDropPawns = 0;  // mover's evaluation lost, pawns (scores held within +-15)
  std::optional<double> secondsSpent, clockBefore;
};

// Search results by position index; a slot is filled only for the positions asked for.
using PositionEvals = std::vector<std::optional<PositionEval>>;

// Positions to search first: the one before each of the player's moves.
std::vector<std::size_t> positionsBefore(const ScanGame& g);
// Then the positions after the player's moves that need one (`evals` holds the first ones).
std::vector<std::size_t> positionsAfter(const ScanGame& g, const PositionEvals& evals);
// Every position of both lists must be in `evals`.
std::vector<PlayerMove> judgePlayerMoves(const ScanGame& g, const PositionEvals& evals);

// Seconds of a live time control ("180+2": 180 and 2); nothing for a daily one ("1/86400").
std::optional<std::pair<double, double>> liveTimeControl(const std::string& text);

}  // namespace pf::server
