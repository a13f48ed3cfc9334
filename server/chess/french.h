// French sentences for moves, boards, evaluations and review verdicts, identical to the texts
// the interface builds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "chess/openings.h"
#include "chess/scoring.h"

namespace pf::chess {

// "Le cavalier g1 va en f3", "Petit roque avec échec", ...; the UCI text unchanged when the FEN
// is not playable or the move does not read or is not legal.
std::string describeMove(std::string_view fen, std::string_view uci);
// "Blancs : roi e1, ... Trait aux Blancs."; empty when the FEN is not playable.
std::string describeBoard(std::string_view fen);
// "position équilibrée", "net avantage aux Noirs", "mat en 2 pour les Blancs", "échec et mat".
std::string describeEval(int cpWhite, std::optional<int> mateWhite);
// SAN with French piece letters (K->R, Q->D, R->T, B->F, N->C in one pass).
std::string toFrenchLetters(std::string_view san);
// The review's comment for one move.
std::string verdictText(Classification c, bool isEngineBest, std::string_view bestSentence,
                        int cpBefore, std::optional<int> mateBefore, int cpAfter,
                        std::optional<int> mateAfter);

}  // namespace pf::chess
