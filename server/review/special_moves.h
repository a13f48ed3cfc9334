// The verdicts beyond the loss of winning chance: "great", "brilliant", "missed_win" and
// "theory", the same as the interface's (ui/src/chess/specialMoves.ts). All chances are the
// mover's winning chances in percent (winPercent of the review's evaluations, seen from the side
// that moves).
//
// great (replaces "best"):
//   - the move is the engine's best move of the position (same test as for "best");
//   - the position has at least two legal moves, and the move is not a plain recapture (a capture
//     on the square where the opponent's previous move captured);
//   - a second search of the position with two lines agrees that this move comes first, and the
//     second line leaves the mover at least 10 points less winning chance than the first.
//   In short: the only move that keeps the result, every other one losing 10 points or more.
//
// brilliant (replaces "best" or "excellent", before "great" is considered):
//   - the move is classified "best" (engine's best) or "excellent" (a loss of at most 2 points);
//   - the mover is not losing after it (chance above 30);
//   - it gives up material: along the move followed by the engine's line after it, cut to four
//     plies, the mover's material balance (pawn 1, knight and bishop 3, rook 5, queen 9) after
//     each of the opponent's plies in that stretch is at least 2 points below the balance before
//     the move. Pawn gambits and trades do not count; piece and exchange sacrifices do.
//
// missed_win (replaces "mistake" or "blunder"):
//   - the opponent's previous move was a mistake or a blunder (loss above 10 points, not the
//     engine's best);
//   - the mover was winning before the move (chance of 70 or more);
//   - the move loses more than 10 points and leaves the mover below 70: the win the opponent
//     just gave away is not taken.
//
// theory (replaces "best", "excellent" or "good", before the others): the game starts from the
// standard position and its moves so far are the beginning of a line of the opening table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chess/position.h"
#include "chess/scoring.h"
#include "review/game_review.h"

namespace pf::server {

inline constexpr double kGreatMargin = 10;
inline constexpr double kWinningChance = 70;
inline constexpr double kLosingChance = 30;
inline constexpr int kSacrificeMaterial = 2;
inline constexpr int kSacrificePlies = 4;

// Mover's winning chance for a White-view score.
double moverChance(chess::Color mover, int cpWhite);

// Whether the played move needs the two-line search (the first three conditions of "great").
// `previousCaptureSquare`: where the opponent's previous move captured, if it did.
bool greatCandidate(const chess::Position& before, const chess::Move& played, bool isEngineBest,
                    std::optional<chess::Square> previousCaptureSquare);

// The last condition of "great".
bool isGreat(chess::Color mover, const std::string& playedUci, const std::string& playedSan,
             const TopTwo& top);

// Material given up along `line` (the played move first, then the engine's continuation).
bool isSacrifice(const chess::Position& before, const std::vector<std::string>& line);

bool isBrilliant(chess::Classification base, double chanceAfter, const chess::Position& before,
                 const std::vector<std::string>& line);

// Whether the first `plies` moves of `sans` are the beginning of an opening table line.
bool isTheory(bool fromStart, const std::vector<std::string>& sans, std::size_t plies);

// The loss verdict with the two mate rules: a move after which the mover still mates is never
// an error, and a move that lets the opponent mate when the position held no mate against the
// mover is at least a mistake (unless it was the engine's own choice: the mate was there
// already and the search before it fell short). Mates are White's side.
chess::Classification mateRules(chess::Classification base, chess::Color mover,
                                std::optional<int> mateBefore, std::optional<int> mateAfter,
                                bool isEngineBest);

bool isMissedWin(chess::Classification base, std::optional<chess::Classification> previousBase,
                 double chanceBefore, double chanceAfter);

// Mover's material (pawn 1, minor 3, rook 5, queen 9) minus the opponent's.
int materialBalance(const chess::Position& pos, chess::Color side);

}  // namespace pf::server
