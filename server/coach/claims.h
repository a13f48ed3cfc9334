// Pieces, moves and squares an answer names that the request does not support.
//
// findFalseClaims is the interface's rule: a piece named on a square ("le fou blanc en c4" reads
// as "fou c4") must stand there in the position or be the piece of an evidence move, on its
// origin or destination; a move written square to square ("e2-e4") must be an evidence move.
//
// unsupportedSquares adds what a server answer may not do either: name a square that neither
// holds a piece, nor belongs to an evidence move, nor appears in the request's own texts (a
// square inside a SAN move such as "Cxe5" counts as named).
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "coach/coach_request.h"

namespace pf::server {

struct MoveEvidence {
  std::string fenBefore;
  std::string uci;
};

std::vector<std::string> findFalseClaims(std::string_view answer, const std::string& fen,
                                         const std::vector<MoveEvidence>& evidence,
                                         const std::set<std::string>& extraLabels = {},
                                         const std::set<std::string>& extraMoves = {});

// The squares (lower case, "e5") an answer names, in order of first appearance.
std::vector<std::string> namedSquares(std::string_view text);

// The request's moves that can be read: the best move and the last move in the request's
// position, then the engine's line played from it.
std::vector<MoveEvidence> requestEvidence(const CoachRequest& req);

// Every false claim of `answer` against the request: the interface's rule, with the pieces and
// moves that the request's own texts name taken as known, then the squares no part of the
// request names ("case e5").
std::vector<std::string> checkAnswer(std::string_view answer, const CoachRequest& req);

}  // namespace pf::server
